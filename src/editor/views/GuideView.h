#pragma once
// The editing overlay as a widget: a transparent layer over a stage that hands the pointer to its
// Guide and paints the Guide's picture. The projector's copy (`output`) takes no input and hides
// the mouse cursor.

#include "editor/Guide.h"

#include <QWidget>

namespace velmo {

class GuideView : public QWidget {
    Q_OBJECT
public:
    GuideView(Editor& editor, bool output, QWidget* parent = nullptr);

    Guide& guide() { return guide_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The gesture's mouse-up will not come: the window lost the mouse.
    void lost();
    void showCursor();

    Guide guide_;
};

} // namespace velmo
