#pragma once
// What the leading view hands the renderer once a frame besides the layers: the newest camera
// picture, the current picture of every media source, and the analysed sound. Pictures are
// uploaded only when they are new, however often frames are drawn.

#include "media/MediaSource.h"
#include "render/Renderer.h"

#include <map>
#include <memory>

namespace velmo {

// Keeps `frames` in line with the sources: one texture per source that has a picture at `time`,
// uploaded again only when the source hands out a different buffer. A source without a picture
// loses its entry (its surface is not drawn); a picture that cannot be uploaded keeps the old one.
// A template over the source so that a stand-in player can drive it.
template<class Source>
void sampleMediaFrames(std::map<Uuid, Renderer::MediaFrame>& frames,
                       const std::map<Uuid, std::shared_ptr<Source>>& sources, double time) {
    std::erase_if(frames, [&](const auto& entry) { return !sources.contains(entry.first); });
    for (const auto& [id, source] : sources) {
        PixelBufferRef picture = source ? source->frame(time) : nullptr;
        if (!picture) {
            frames.erase(id);
            continue;
        }
        const auto found = frames.find(id);
        if (found != frames.end() && found->second.buffer == picture) continue;
        auto texture = CameraTexture::make(*picture);
        if (!texture) continue;
        const auto& o = source->orientation;
        Renderer::MediaFrame entry{std::move(picture), std::move(*texture), Float4{o[0], o[1], o[2], o[3]}};
        if (found != frames.end())
            found->second = std::move(entry);
        else
            frames.emplace(id, std::move(entry));
    }
}

} // namespace velmo
