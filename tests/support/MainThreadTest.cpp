/*
 * Posts work to the Qt event loop from the main thread and from a pool thread, then checks where
 * and in what order it ran. Posted work waits for exec(), so the results are examined after it
 * returns.
 */
#include "support/MainThread.h"
#include "support/TaskPool.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace velmo {
namespace {

TEST(MainThread, PostedWorkRunsOnTheEventLoopInOrder) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    EXPECT_TRUE(MainThread::isCurrent());

    std::vector<int> order;
    bool ranOnMain = true;
    TaskPool pool(2);
    auto ticket = pool.run([&](std::stop_token) {
        EXPECT_FALSE(MainThread::isCurrent());
        for (int i = 0; i < 3; ++i)
            MainThread::post([&, i] {
                ranOnMain = ranOnMain && MainThread::isCurrent();
                order.push_back(i);
                if (i == 2) QCoreApplication::quit();
            });
    });
    // Inserted at the front because the pool thread may post before or after this.
    MainThread::post([&] { order.insert(order.begin(), -1); });
    EXPECT_TRUE(order.empty()); // never runs inside post
    // If a post is lost, the loop ends with code 1 instead of hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    ASSERT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(order, (std::vector<int>{-1, 0, 1, 2}));
}

} // namespace
} // namespace velmo
