// velmo_contact_sheet: renders the effect looks headless into PNG contact sheets for a person to
// judge. One sheet of thumbnails (144 x 94) of every effect in silence, with sound and at other
// detail values and mappings, and per effect a sheet of four 1280 x 720 frames.
//
//   velmo_contact_sheet [--out DIR] [--only trace,ripple] [--no-large]

#include "EffectCanvas.h"
#include "harness/GlContext.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

using namespace velmo::preview;

namespace {

struct Column {
    const char* label;
    float time;
    Sound sound;
    float detail = 0.5f;
    int mapping = 0;
    int style = 0;
};

QImage toImage(const std::vector<unsigned char>& pixels, int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int row = 0; row < height; ++row)
        std::memcpy(image.scanLine(row), pixels.data() + std::size_t(row) * width * 4, std::size_t(width) * 4);
    return image;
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
        if (arg == "--out" && i + 1 < argc) out = argv[++i];
        else if (arg == "--only" && i + 1 < argc) {
            std::string list = argv[++i];
            std::size_t at = 0;
            while (at <= list.size()) {
                const auto comma = list.find(',', at);
                only.insert(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        } else if (arg == "--no-large") large = false;
        else {
            std::fprintf(stderr, "usage: velmo_contact_sheet [--out DIR] [--only a,b] [--no-large]\n");
            return 2;
        }
    }

    std::string error;
    auto context = velmo::test::GlContext::create(error);
    if (!context) {
        std::fprintf(stderr, "no headless OpenGL: %s\n", error.c_str());
        return 1;
    }
    EffectCanvas canvas(VELMO_SHADER_DIR);

    // Rows: every effect, and the features effect once per style.
    struct Row {
        int effect;
        int style;
        std::string label;
    };
    std::vector<Row> chosen;
    for (int e = 0; e < effectCount; ++e) {
        if (!only.empty() && !only.count(effectName(e))) continue;
        if (e == 21) {
            for (int style = 0; style < 3; ++style)
                chosen.push_back({e, style, std::string(effectName(e)) + (style == 0 ? " current" : style == 1 ? " echo" : " veins")});
        } else {
            chosen.push_back({e, 0, effectName(e)});
        }
    }

    const Column columns[] = {
        {"1.3 s", 1.3f, {}},
        {"4 s", 4.0f, {}},
        {"11 s", 11.0f, {}},
        {"bass hit", 6.0f, {0.7f, 1.0f, 0.3f, 0.2f, 1.0f}},
        {"treble", 6.0f, {0.5f, 0.1f, 0.4f, 1.0f, 0.2f}},
        {"detail 0", 4.0f, {}, 0.0f},
        {"detail 1", 4.0f, {}, 1.0f},
        {"sphere", 4.0f, {}, 0.5f, 1},
        {"cylinder", 4.0f, {}, 0.5f, 2},
    };
    constexpr int tw = 144, th = 94, gap = 6, label = 96, header = 22;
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
        const int effect = chosen[r].effect;
        const int y = header + int(r) * (th + gap);
        painter.drawText(6, y + th / 2, QString::fromStdString(chosen[r].label));
        for (int c = 0; c < ncol; ++c) {
            Surface s;
            s.effect = effect;
            s.style = chosen[r].style;
            s.time = columns[c].time;
            s.sound = columns[c].sound;
            s.detail = columns[c].detail;
            s.mapping = columns[c].mapping;
            if (s.mapping == 1) s.aspect = 1;
            const auto pixels = canvas.render(s, tw, th);
            if (pixels.empty()) {
                std::fprintf(stderr, "%s\n", canvas.error().c_str());
                ++failures;
                break;
            }
            painter.drawImage(label + c * (tw + gap), y, toImage(pixels, tw, th));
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
            {"1.3 s", 1.3f, {}},
            {"7 s", 7.0f, {}},
            {"20 s", 20.0f, {}},
            {"with music", 9.0f, {0.6f, 0.8f, 0.5f, 0.5f, 0.7f}},
        };
        for (const Row& row : chosen) {
            const int effect = row.effect;
            QImage big(2 * 1280 + 8, 2 * 720 + 8, QImage::Format_RGB32);
            big.fill(QColor(24, 24, 28));
            QPainter p(&big);
            for (int k = 0; k < 4; ++k) {
                Surface s;
                s.effect = effect;
                s.style = row.style;
                s.aspect = 1280.0f / 720.0f;
                s.time = frames[k].time;
                s.sound = frames[k].sound;
                const auto pixels = canvas.render(s, 1280, 720);
                if (pixels.empty()) {
                    ++failures;
                    break;
                }
                p.drawImage((k % 2) * 1288, (k / 2) * 728, toImage(pixels, 1280, 720));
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
