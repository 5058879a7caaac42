/*
 * Work is queued with the application object as its context, so it runs on that object's thread,
 * the one isCurrent compares against.
 */
#include "support/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace velmo::MainThread {

void post(std::function<void()> work) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

bool isCurrent() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace velmo::MainThread
