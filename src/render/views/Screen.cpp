#include "render/views/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace velmo::Screen {

std::uint32_t displayID(const QScreen* screen) {
    return displayNumber(screen->name().toStdString(), screen->serialNumber().toStdString());
}

Display describe(const QScreen* screen, bool mirrored) {
    Display d;
    d.id = displayID(screen);
    const QString model = screen->model().trimmed();
    d.name = (model.isEmpty() ? screen->name() : model).toStdString();
    const QRect g = screen->geometry();
    d.frame = {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
    d.scale = screen->devicePixelRatio();
    // The platform gives no mode number; the refresh rate in millihertz stands in for it, so a mode
    // change at the same size still changes the signature.
    d.mode = std::uint32_t(std::lround(std::max(0.0, screen->refreshRate()) * 1000));
    d.mirrored = mirrored;
    return d;
}

std::vector<Display> all() {
    const auto screens = QGuiApplication::screens();
    std::vector<Display> result;
    for (const QScreen* screen : screens) {
        bool mirrored = false;
        for (const QScreen* other : screens)
            if (other != screen && other->geometry() == screen->geometry()) mirrored = true;
        result.push_back(describe(screen, mirrored));
    }
    return result;
}

QScreen* find(std::uint32_t id) {
    for (QScreen* screen : QGuiApplication::screens())
        if (displayID(screen) == id) return screen;
    return nullptr;
}

std::string signature(const QScreen* screen) {
    return describe(screen).signature();
}

} // namespace velmo::Screen
