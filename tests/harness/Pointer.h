#pragma once
// Pointer gestures and widget look-ups for tests of widgets on screen.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace velmo::test {

// The child of `root` named `name`, failing the case when there is none.
template<class W> W* find(const QWidget& root, const char* name) {
    W* w = root.findChild<W*>(QString::fromUtf8(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// A left-button press at `from`, four moves on the way and the release at `to`.
inline void drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) {
        const QPointF at = from + (to - from) * i / 4;
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

} // namespace velmo::test
