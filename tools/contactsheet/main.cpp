// velmo_contact_sheet: renders the effect looks and the animated backgrounds headless into PNG
// contact sheets for a person to judge. Every picture is a real surface drawn by the renderer, as
// the program draws it (the shaders are those built into the program: rebuild after editing them).
// One sheet of thumbnails (144 x 94) of every effect and background in silence, while music plays,
// at other detail values and on a sphere and a cylinder, and per look a sheet of four 1280 x 720
// frames. Backgrounds go by their display names ("Head in Clouds").
//
//   velmo_contact_sheet [--out DIR] [--only trace,ripple] [--no-large]

#include "LookSurface.h"
#include "earth/EarthData.h"
#include "earth/EarthFeed.h"
#include "harness/GlContext.h"
#include "render/Renderer.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace velmo;
using namespace velmo::preview;

namespace {

// A stretch of analysed music that plays into the renderer before a picture is taken.
enum class Music { none, groove, treble };

struct Column {
    const char* label;
    float time;
    Music music = Music::none;
    float detail = Face::defaultDetail;
    ProjectionModel projection = ProjectionModel::flat;
};

// The analyser's frame at `time` of a clip: the groove kicks on every half second, its last kick
// a tenth of a second before the picture at `end`; the treble clip shimmers over a quiet bass.
MusicFrame musicAt(Music music, double time, double end) {
    MusicFrame frame;
    const double sinceKick = std::fmod(std::max(end - 0.1 - time, 0.0), 0.5);
    const double kick = time <= end - 0.1 ? 0.5 - sinceKick : time - (end - 0.1);
    const float decay = float(std::exp(-std::max(kick, 0.0) / 0.12));
    if (music == Music::groove) {
        frame.level = 0.55f + 0.25f * decay;
        frame.bass = 0.25f + 0.75f * decay;
        frame.mid = 0.35f + 0.1f * float(std::sin(time * 5.0));
        frame.high = 0.2f + 0.1f * float(std::sin(time * 23.0));
        frame.onset = kick < 1.0 / 60 ? 1.0f : 0.0f;
    } else if (music == Music::treble) {
        frame.level = 0.5f;
        frame.bass = 0.1f;
        frame.mid = 0.4f;
        frame.high = 0.75f + 0.25f * float(std::sin(time * 31.0));
        frame.onset = std::fmod(time, 0.25) < 1.0 / 60 ? 0.3f : 0.0f;
    }
    for (std::size_t k = 0; k < frame.wave.size(); ++k)
        frame.wave[k] = frame.level * 0.8f * float(std::sin(double(k) * 0.9 + time * 7.0));
    return frame;
}

// The picture of `surface` at its time: in silence as the gallery draws it, or live after two
// seconds of the clip have played through the renderer's sound shaping, as a show draws it.
std::optional<Image> picture(Renderer& renderer, LookSurface surface, Music music, int width, int height) {
    if (music == Music::none) return draw(renderer, surface, width, height);
    renderer.resetSound();
    const double end = surface.time;
    MusicFrame heard;
    for (double t = end - 2.0; t <= end + 1e-6; t += 1.0 / 60)
        heard = renderer.musicFrame(musicAt(music, t, end), 1, t);
    surface.sound = heard;
    return draw(renderer, surface, width, height, true);
}

// The globe's live layers from fixed feeds, so the sheet shows them glowing: cyclones in the
// Atlantic and the Pacific, fires across Africa, South America and Australia, lightning over the
// Americas.
void showEarthFixtures(EarthFeed& feed) {
    const auto layer = [&](EarthLayer which, std::vector<EarthPoint> points) {
        constexpr int width = 2048;
        EarthPicture picture{width, width / 2, EarthData::raster(points, which, width), false};
        feed.apply(which,
                   EarthFeed::Result{std::move(picture), EarthFeed::pointStatus(which, points.size())});
    };
    layer(EarthLayer::storms, {{24, -62, 1}, {16, -45, 0.7f}, {14, -128, 0.8f}, {-17, 60, 0.9f}});
    std::vector<EarthPoint> fires, flashes;
    for (int i = 0; i < 400; ++i) {
        const double a = std::sin(i * 12.9898) * 43758.5453, b = std::sin(i * 78.233) * 12345.678;
        const double u = a - std::floor(a), v = b - std::floor(b);
        static const double regions[][4] = {
            {-15, 20, 10, 25}, {-12, -60, 8, 12}, {-25, 135, 10, 15}, {8, 5, 5, 20}};
        const auto& r = regions[i % 4];
        fires.push_back({r[0] + (u - 0.5) * r[2], r[1] + (v - 0.5) * r[3], float(0.3 + 0.7 * u)});
        flashes.push_back({10 + (u - 0.5) * 50, -80 + (v - 0.5) * 50, 1});
    }
    layer(EarthLayer::fires, fires);
    layer(EarthLayer::lightning, flashes);
}

QImage toImage(const Image& image) {
    QImage result(image.width, image.height, QImage::Format_RGBA8888_Premultiplied);
    for (int row = 0; row < image.height; ++row)
        std::memcpy(result.scanLine(row), image.rgba.data() + std::size_t(row) * std::size_t(image.width) * 4,
                    std::size_t(image.width) * 4);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string out = ".";
    std::set<std::string> only;
    bool large = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--only" && i + 1 < argc) {
            std::string list = argv[++i];
            std::size_t at = 0;
            while (at <= list.size()) {
                const auto comma = list.find(',', at);
                only.insert(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        } else if (arg == "--no-large")
            large = false;
        else {
            std::fprintf(stderr, "usage: velmo_contact_sheet [--out DIR] [--only a,b] [--no-large]\n");
            return 2;
        }
    }

    std::error_code made;
    std::filesystem::create_directories(out, made);
    if (made) {
        std::fprintf(stderr, "cannot make %s: %s\n", out.c_str(), made.message().c_str());
        return 1;
    }

    std::string error;
    auto context = velmo::test::GlContext::create(error);
    if (!context) {
        std::fprintf(stderr, "no headless OpenGL: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<Renderer> renderer;
    try {
        renderer = std::make_unique<Renderer>();
    } catch (const RendererError& failure) {
        std::fprintf(stderr, "no renderer: %s\n", failure.what());
        return 1;
    }

    showEarthFixtures(renderer->earth());

    // Rows: every effect, and the features effect once per style.
    struct Row {
        Effect effect;
        FeatureStyle style;
        std::string label;
        std::optional<ParticlePreset> particles = std::nullopt;
        std::optional<BackgroundPreset> background = std::nullopt;

        // A surface showing this row's look, at the sheet's defaults otherwise.
        LookSurface surface() const {
            LookSurface s;
            s.effect = effect;
            s.style = style;
            s.particles = particles;
            s.background = background;
            return s;
        }
    };
    std::vector<Row> chosen;
    for (const Effect effect : allEffects) {
        if (!only.empty() && !only.count(effectName(effect))) continue;
        if (effect == Effect::features) {
            for (FeatureStyle style : allFeatureStyles)
                chosen.push_back(
                    {effect, style,
                     std::string(effectName(effect)) + (style == FeatureStyle::current ? " current"
                                                        : style == FeatureStyle::echo  ? " echo"
                                                                                       : " veins")});
        } else {
            chosen.push_back({effect, FeatureStyle::current, effectName(effect)});
        }
    }
    // Then every background, by its display name ("Head in Clouds"; --only takes it too).
    for (const BackgroundPreset preset : allBackgroundPresets) {
        const std::string title(name(preset));
        if (!only.empty() && !only.count(title)) continue;
        chosen.push_back({Effect::trace, FeatureStyle::current, title, std::nullopt, preset});
    }

    // Then the particle presets, by their case names.
    for (const ParticlePreset preset : allParticlePresets) {
        std::string label(name(preset));
        label[0] = char(std::tolower(label[0]));
        if (!only.empty() && !only.count(label)) continue;
        chosen.push_back({Effect::trace, FeatureStyle::current, label, preset});
    }

    const Column columns[] = {
        {"1.3 s", 1.3f},
        {"4 s", 4.0f},
        {"11 s", 11.0f},
        {"bass hit", 6.0f, Music::groove},
        {"treble", 6.0f, Music::treble},
        {"detail 0", 4.0f, Music::none, 0.0f},
        {"detail 1", 4.0f, Music::none, 1.0f},
        {"sphere", 4.0f, Music::none, Face::defaultDetail, ProjectionModel::sphere},
        {"cylinder", 4.0f, Music::none, Face::defaultDetail, ProjectionModel::cylinder},
    };
    const auto [tw, th] = Renderer::thumbnailSize(true);
    constexpr int gap = 6, label = 96, header = 22;
    const int ncol = int(std::size(columns));
    QImage sheet(label + ncol * (tw + gap), header + int(chosen.size()) * (th + gap), QImage::Format_RGB32);
    sheet.fill(QColor(24, 24, 28));
    QPainter painter(&sheet);
    painter.setPen(QColor(220, 220, 220));
    QFont font;
    font.setPixelSize(12);
    painter.setFont(font);
    for (int c = 0; c < ncol; ++c)
        painter.drawText(label + c * (tw + gap), 15, columns[c].label);
    int failures = 0;
    for (std::size_t r = 0; r < chosen.size(); ++r) {
        const int y = header + int(r) * (th + gap);
        painter.drawText(6, y + th / 2, QString::fromStdString(chosen[r].label));
        for (int c = 0; c < ncol; ++c) {
            LookSurface s = chosen[r].surface();
            s.time = columns[c].time;
            s.detail = columns[c].detail;
            s.projection = columns[c].projection;
            const auto image = picture(*renderer, s, columns[c].music, tw, th);
            if (!image) {
                std::fprintf(stderr, "%s: no picture\n", chosen[r].label.c_str());
                ++failures;
                break;
            }
            painter.drawImage(label + c * (tw + gap), y, toImage(*image));
        }
    }
    painter.end();
    const std::string sheetPath = out + "/thumbnails.png";
    if (!sheet.save(QString::fromStdString(sheetPath))) {
        std::fprintf(stderr, "cannot write %s\n", sheetPath.c_str());
        return 1;
    }
    std::printf("%s\n", sheetPath.c_str());

    if (large) {
        const Column frames[] = {
            {"1.3 s", 1.3f},
            {"7 s", 7.0f},
            {"20 s", 20.0f},
            {"with music", 9.0f, Music::groove},
        };
        for (const Row& row : chosen) {
            QImage big(2 * 1280 + 8, 2 * 720 + 8, QImage::Format_RGB32);
            big.fill(QColor(24, 24, 28));
            QPainter p(&big);
            for (int k = 0; k < 4; ++k) {
                LookSurface s = row.surface();
                s.time = frames[k].time;
                const auto image = picture(*renderer, s, frames[k].music, 1280, 720);
                if (!image) {
                    ++failures;
                    break;
                }
                p.drawImage((k % 2) * 1288, (k / 2) * 728, toImage(*image));
            }
            p.end();
            std::string name = row.label;
            std::replace(name.begin(), name.end(), ' ', '-');
            const std::string path = out + "/" + name + ".png";
            big.save(QString::fromStdString(path));
            std::printf("%s\n", path.c_str());
        }
    }
    return failures ? 1 : 0;
}
