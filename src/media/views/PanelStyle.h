#pragma once
// The look the camera and media panels share: the accent button, the orange message, the
// secondary notes, and the icons by the roles the panels use.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace velmo::panel {

inline QIcon icon(const char* role) {
    static const std::pair<const char*, const char*> names[] = {
        {"video", "camera-video"},           {"video.slash", "media-playback-stop"},
        {"arrow.clockwise", "view-refresh"}, {"viewfinder", "zoom-fit-best"},
        {"photo", "document-open"},          {"pause", "media-playback-pause"},
        {"play", "media-playback-start"},    {"restart", "media-skip-backward"},
    };
    for (const auto& [r, name] : names)
        if (std::string_view(r) == role) return QIcon::fromTheme(name);
    return {};
}

// A full-width button in the accent colour on a faint accent ground.
inline void accent(QPushButton* button, int padding) {
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(highlight); padding: %1px; border-radius: 7px;"
                       " background: rgba(128, 160, 255, 33); border: none; }"
                       "QPushButton:disabled { color: palette(mid); }")
            .arg(padding));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

inline QLabel* message(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setStyleSheet("color: #ff9500;");
    return label;
}

inline QLabel* note(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// "Framing": a segmented choice of "Fill" (id 0) and "Fit" (id 1).
inline QButtonGroup* fillOrFit(QWidget* parent, QLayout* into) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Framing", parent));
    auto* group = new QButtonGroup(parent);
    for (const char* text : {"Fill", "Fit"}) {
        auto* b = new QPushButton(text, parent);
        b->setCheckable(true);
        group->addButton(b, group->buttons().size());
        row->addWidget(b);
    }
    row->setSpacing(0);
    static_cast<QBoxLayout*>(into)->addLayout(row);
    return group;
}

} // namespace velmo::panel
