/*
 * Turns the theme's colours and images into Qt objects and gives the application its dark look.
 * applyTheme is meant to come before the first tintedIcon call, because it may change the icon
 * theme while tintedIcon keeps what it has already made. The other helpers hold no state: each
 * builds a colour, widget or image from its arguments and the theme constants.
 */
#include "app/views/Palette.h"

#include "render/Image.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>

namespace velmo {

QColor toQColor(const ThemeColor& c) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

// White at 140 of 255, about 55 percent opacity, so the result depends on the background it is
// drawn over.
QColor secondaryText() {
    return QColor(255, 255, 255, 140);
}

QFrame* divider(QWidget* parent, bool vertical, int length) {
    auto* line = new QFrame(parent);
    line->setFixedSize(vertical ? 1 : QWIDGETSIZE_MAX, vertical ? (length ? length : QWIDGETSIZE_MAX) : 1);
    // setFixedSize also raised the minimum width to QWIDGETSIZE_MAX, which would force the layout
    // to grow; a minimum of 0 lets the line take whatever width the panel has.
    if (!vertical) line->setMinimumWidth(0), line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QColor c = toQColor(Color::line);
    line->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4);")
                            .arg(c.red())
                            .arg(c.green())
                            .arg(c.blue())
                            .arg(c.alpha()));
    return line;
}

QLabel* valueLabel(QWidget* parent, bool fixed, const QString& text) {
    auto* l = new QLabel(text, parent);
    if (fixed) l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette pal = l->palette();
    // Without a colour group this sets the role in each group, so a disabled label keeps the same
    // colour.
    pal.setColor(QPalette::WindowText, secondaryText());
    l->setPalette(pal);
    return l;
}

QImage toQImage(const Image& image) {
    if (image.width <= 0) return {};
    // This QImage constructor borrows the pixel buffer, so the copy is what lets the result
    // outlive the source. Rows are tightly packed at four bytes a pixel: a width of 10 gives a
    // stride of 40.
    return QImage(image.rgba.data(), image.width, image.height, image.width * 4,
                  QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

namespace {
// A grey at the given white level.
QColor white(double level, double alpha = 1.0) {
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}
} // namespace

// Belongs on the GUI thread, since it paints pixmaps and its cache has no lock. The cache key
// holds the name and the colour with its alpha, as in edit-undo/#ffff0000, but not the icon theme,
// so a later theme change leaves cached icons as they are.
QIcon tintedIcon(const char* name, const QColor& colour) {
    static QHash<QString, QIcon> made;
    const QString theme = QString::fromLatin1(name);
    const QString key = theme + QLatin1Char('/') + colour.name(QColor::HexArgb);
    if (auto found = made.constFind(key); found != made.cend()) return *found;
    const QIcon source = QIcon::fromTheme(theme);
    QIcon icon;
    if (!source.isNull()) {
        for (int side : {16, 22, 32, 44, 64}) {
            QPixmap pixmap = source.pixmap(QSize(side, side));
            if (pixmap.isNull()) continue;
            QPainter painter(&pixmap);
            // SourceIn keeps the alpha of the pixels already there and replaces their colour; a
            // translucent colour also thins the shape.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(pixmap.rect(), colour);
            painter.end();
            icon.addPixmap(pixmap);
        }
    }
    // An empty icon is stored too, so a name the theme lacks is looked up once per colour.
    made.insert(key, icon);
    return icon;
}

void applyTheme(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Outside a desktop that names its own icon theme, the dark Breeze icons match the palette.
    const QString icons = QIcon::themeName();
    if (icons.isEmpty() || icons == QStringLiteral("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze-dark"));

    const QColor panel = toQColor(Color::panel);
    const QColor stage = toQColor(Color::stage);
    const QColor accent = toQColor(Color::accent);
    // The hairline colour over the panel, flattened: palette roles cannot carry transparency well.
    const double lineAlpha = Color::line.a;
    // Assumes a white line over a grey panel, so one channel is enough: a panel of 0.1 with a line
    // alpha of 0.2 gives 0.1 × 0.8 + 0.2 = 0.28.
    const QColor line = white(Color::panel.r * (1 - lineAlpha) + lineAlpha);

    QPalette p;
    p.setColor(QPalette::Window, panel);
    p.setColor(QPalette::WindowText, white(0.92));
    p.setColor(QPalette::Base, stage);
    p.setColor(QPalette::AlternateBase, white(0.14));
    p.setColor(QPalette::ToolTipBase, white(0.18));
    p.setColor(QPalette::ToolTipText, white(0.92));
    p.setColor(QPalette::PlaceholderText, white(0.45));
    p.setColor(QPalette::Text, white(0.92));
    p.setColor(QPalette::Button, white(0.16));
    p.setColor(QPalette::ButtonText, white(0.92));
    p.setColor(QPalette::BrightText, accent);
    p.setColor(QPalette::Light, white(0.22));
    p.setColor(QPalette::Midlight, white(0.18));
    p.setColor(QPalette::Mid, line);
    p.setColor(QPalette::Dark, white(0.06));
    p.setColor(QPalette::Shadow, white(0.0));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, stage);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::LinkVisited, accent.darker(130));
    // Must follow the general colours above: a setColor without a group writes the disabled group
    // as well and would undo these.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, white(0.42));
    p.setColor(QPalette::Disabled, QPalette::Highlight, white(0.3));
    app.setPalette(p);
}

} // namespace velmo
