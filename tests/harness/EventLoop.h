#pragma once
// An event loop for tests of services that hand results back to the main thread.

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace velmo::test {

// Runs the event loop until `done` holds or `limit` passes.
template<class Done> bool waitFor(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the event loop for `milliseconds`, letting posted work arrive.
inline void settle(int milliseconds) {
    waitFor([] { return false; }, std::chrono::milliseconds(milliseconds));
}

inline QCoreApplication& application() {
    static int argc = 0;
    static QCoreApplication app(argc, nullptr);
    return app;
}

} // namespace velmo::test
