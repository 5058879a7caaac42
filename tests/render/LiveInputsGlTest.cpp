// The renderer's live inputs: camera and media pictures are uploaded only when they are new, and
// the sound is shaped, recorded and turned into every effect's response once a call.

#include "RendererFixture.h"
#include "harness/RendererTestHook.h"
#include "render/LiveInputs.h"

#include <gtest/gtest.h>
#include <memory>

namespace velmo {
namespace {

// A 2 × 2 picture of one colour, kept writable so a test can change it behind the renderer's back.
std::shared_ptr<PixelBuffer> solid(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    auto buffer = std::make_shared<PixelBuffer>();
    buffer->width = buffer->height = 2;
    buffer->bytesPerRow = 8;
    for (int i = 0; i < 4; ++i)
        buffer->bytes.insert(buffer->bytes.end(), {blue, green, red, 255});
    return buffer;
}

void repaint(PixelBuffer& buffer, std::uint8_t red) {
    for (std::size_t i = 2; i < buffer.bytes.size(); i += 4)
        buffer.bytes[i] = red;
}

// The red of the texture's first pixel.
int red(GLuint texture) {
    return test::readTexture(texture, 2, 2)[0];
}

CameraFrame colourFrame(double time, PixelBufferRef picture) {
    CameraFrame frame;
    frame.width = frame.height = 2;
    frame.time = time;
    frame.color = ColorSample{std::move(picture)};
    return frame;
}

// A media player that shows whatever picture the test gives it.
struct FakeSource {
    PixelBufferRef picture;
    std::array<float, 4> orientation{1, 0, 0, 1};
    PixelBufferRef frame(double) const { return picture; }
};

class LiveInputsGl : public test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        renderer_->useCamera(std::nullopt);
        RendererTestHook::mediaFrames(*renderer_).clear();
    }
};

TEST_F(LiveInputsGl, TheCameraPictureIsUploadedOncePerArrivalTime) {
    Renderer& r = *renderer_;
    const auto picture = solid(0, 0, 200);
    r.useCamera(colourFrame(4.0, picture));
    ASSERT_TRUE(RendererTestHook::cameraTexture(r));
    EXPECT_EQ(RendererTestHook::frameTime(r), 4.0);
    const GLuint first = RendererTestHook::cameraTexture(r)->texture();

    // The same arrival again: the stored picture is not uploaded a second time.
    repaint(*picture, 50);
    r.useCamera(colourFrame(4.0, picture));
    EXPECT_EQ(RendererTestHook::cameraTexture(r)->texture(), first);
    EXPECT_EQ(red(first), 200);

    // A newer frame is wrapped.
    r.useCamera(colourFrame(4.5, picture));
    ASSERT_TRUE(RendererTestHook::cameraTexture(r));
    EXPECT_EQ(red(RendererTestHook::cameraTexture(r)->texture()), 50);
}

TEST_F(LiveInputsGl, AFrameWithoutColourOrNoFrameClearsTheCameraPicture) {
    Renderer& r = *renderer_;
    const auto picture = solid(0, 0, 200);
    r.useCamera(colourFrame(1.0, picture));
    CameraFrame grey;
    grey.time = 2.0;
    r.useCamera(grey);
    EXPECT_FALSE(RendererTestHook::cameraTexture(r));
    EXPECT_EQ(RendererTestHook::frameTime(r), 2.0);

    r.useCamera(colourFrame(3.0, picture));
    ASSERT_TRUE(RendererTestHook::cameraTexture(r));
    r.useCamera(std::nullopt);
    EXPECT_FALSE(RendererTestHook::cameraTexture(r));
    EXPECT_FALSE(RendererTestHook::frameTime(r));

    // After the stop, a frame with the earlier arrival time is a new picture again.
    repaint(*picture, 90);
    r.useCamera(colourFrame(3.0, picture));
    ASSERT_TRUE(RendererTestHook::cameraTexture(r));
    EXPECT_EQ(red(RendererTestHook::cameraTexture(r)->texture()), 90);
}

TEST_F(LiveInputsGl, MediaPicturesAreUploadedOncePerBuffer) {
    std::map<Uuid, Renderer::MediaFrame> frames;
    const Uuid id = Uuid::make();
    auto source = std::make_shared<FakeSource>();
    const std::map<Uuid, std::shared_ptr<FakeSource>> sources{{id, source}};

    const auto picture = solid(0, 0, 120);
    source->picture = picture;
    source->orientation = {0, 1, -1, 0};
    sampleMediaFrames(frames, sources, 0.0);
    ASSERT_TRUE(frames.contains(id));
    const GLuint first = frames.at(id).texture.texture();
    EXPECT_EQ(frames.at(id).orientation, (Float4{0, 1, -1, 0}));
    EXPECT_EQ(red(first), 120);

    // A paused source hands out the same buffer: the texture stays and nothing is uploaded.
    repaint(*picture, 10);
    sampleMediaFrames(frames, sources, 0.1);
    EXPECT_EQ(frames.at(id).texture.texture(), first);
    EXPECT_EQ(red(first), 120);

    // A new buffer is a new picture.
    source->picture = solid(0, 0, 220);
    sampleMediaFrames(frames, sources, 0.2);
    EXPECT_EQ(red(frames.at(id).texture.texture()), 220);
    EXPECT_EQ(frames.at(id).buffer, source->picture);
}

TEST_F(LiveInputsGl, MediaEntriesFollowTheirSources) {
    std::map<Uuid, Renderer::MediaFrame> frames;
    const Uuid kept = Uuid::make(), blank = Uuid::make(), gone = Uuid::make();
    auto keptSource = std::make_shared<FakeSource>(FakeSource{solid(0, 0, 70)});
    auto blankSource = std::make_shared<FakeSource>(FakeSource{solid(0, 0, 80)});
    auto goneSource = std::make_shared<FakeSource>(FakeSource{solid(0, 0, 90)});
    sampleMediaFrames(frames,
                      std::map<Uuid, std::shared_ptr<FakeSource>>{
                          {kept, keptSource}, {blank, blankSource}, {gone, goneSource}},
                      0.0);
    ASSERT_EQ(frames.size(), 3u);

    // A picture that cannot be uploaded keeps the last good one; a source without a picture loses
    // its entry, and so does a removed source.
    auto broken = std::make_shared<PixelBuffer>(*keptSource->picture);
    broken->bytes.resize(3);
    keptSource->picture = broken;
    blankSource->picture = nullptr;
    sampleMediaFrames(
        frames, std::map<Uuid, std::shared_ptr<FakeSource>>{{kept, keptSource}, {blank, blankSource}}, 1.0);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(frames.contains(kept));
    EXPECT_EQ(red(frames.at(kept).texture.texture()), 70);
}

TEST_F(LiveInputsGl, TheRendererDropsMediaWhoseSourcesHaveNoPicture) {
    Renderer& r = *renderer_;
    const Uuid id = Uuid::make();
    sampleMediaFrames(RendererTestHook::mediaFrames(r),
                      std::map<Uuid, std::shared_ptr<FakeSource>>{
                          {id, std::make_shared<FakeSource>(FakeSource{solid(1, 2, 3)})}},
                      0.0);
    ASSERT_TRUE(RendererTestHook::mediaFrames(r).contains(id));
    r.sampleMedia({{id, std::make_shared<MediaSource>()}}, 1.0);
    EXPECT_TRUE(RendererTestHook::mediaFrames(r).empty());
}

TEST_F(LiveInputsGl, SoundIsShapedRecordedAndSmoothedPerEffect) {
    Renderer& r = *renderer_;
    MusicFrame loud{0.8f, 0.9f, 0.7f, 0.6f, 0.5f, {}};
    loud.wave.fill(-0.5f);

    MusicDynamics dynamics = RendererTestHook::dynamics(r);
    MaterialMotion silk = RendererTestHook::motion(r, Effect::silk);
    const MusicFrame expected = dynamics.process(loud, 20.0).adjusted(2);
    const MusicFrame shaped = r.musicFrame(loud, 2, 20.0);
    EXPECT_EQ(shaped, expected);
    EXPECT_EQ(RendererTestHook::history(r).bins[0], expected);
    EXPECT_EQ(RendererTestHook::history(r).tick, 600);
    EXPECT_EQ(RendererTestHook::response(r, Effect::silk), silk.update(expected, Effect::silk, 20.0));

    // With the gain at zero the frames and the history fall silent at once, while the responses
    // settle towards rest through their smoothing rather than jumping there.
    for (int i = 1; i <= 30; ++i)
        r.musicFrame(loud, 2, 20.0 + i / 60.0);
    const float moving = RendererTestHook::response(r, Effect::frost).bass;
    ASSERT_GT(moving, 0.5f);
    for (int i = 1; i <= 90; ++i) {
        const double t = 20.5 + (i + 1.5) / 60.0; // from the tick after the last loud frame's
        EXPECT_EQ(r.musicFrame(loud, 0, t), MusicFrame{}) << i;
        EXPECT_EQ(RendererTestHook::history(r).bins[0], MusicFrame{}) << i;
        if (i == 1) {
            EXPECT_GT(RendererTestHook::response(r, Effect::frost).bass, 0.5f * moving);
        }
    }
    for (Effect e : effectLibrary)
        EXPECT_LT(RendererTestHook::response(r, e).bass, 0.01f) << int(e);

    // Ripple and prism follow the sound unfiltered, so they have no response of their own.
    EXPECT_EQ(RendererTestHook::response(r, Effect::ripple), MusicFrame{});
    EXPECT_EQ(RendererTestHook::response(r, Effect::prism), MusicFrame{});
}

} // namespace
} // namespace velmo
