#pragma once
// The globe controls of a surface showing the globe: the clouds, storms and fires switches with
// what each feed is doing, the cloud opacity slider (one undo step per drag) and the attribution.

#include "earth/GlobePanel.h"
#include "support/Uuid.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QSlider;

namespace velmo {

class Editor;
class EarthFeed;

class GlobeControls : public QWidget {
    Q_OBJECT
public:
    GlobeControls(Editor& editor, EarthFeed& feed, Uuid face, QWidget* parent = nullptr);

    // Shows the surface and the feed as they are now.
    void refresh();

private:
    struct Row {
        QCheckBox* toggle;
        QLabel* status;
    };
    Row row(const char* title, EarthLayer layer);
    void showRow(Row& row, const GlobePanel::Row& state);

    Editor& editor_;
    EarthFeed& feed_;
    Uuid face_;
    std::shared_ptr<void> watch_;
    Row clouds_, storms_, fires_;
    QLabel* report_;
    QWidget* opacityLine_;
    QLabel* opacityText_;
    QSlider* opacity_;
    QFrame* cloudsDivider_;
    QLabel* lightning_;
    QLabel* attribution_;
};

} // namespace velmo
