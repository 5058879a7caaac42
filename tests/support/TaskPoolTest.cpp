/*
 * Checks how a pool job's life is tied to its ticket and to the pool: dropping the ticket requests
 * a stop, cancel() keeps a queued job from running, release() cuts the tie, and destroying the
 * pool ends the rest. Latches bring the threads into the state under test.
 */
#include "support/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(TaskPool, RunsEveryJob) {
    TaskPool pool(4);
    std::atomic<int> count = 0;
    std::latch done(100);
    // The tickets are kept until all jobs are done, since dropping one could stop its job before
    // it counted.
    std::vector<TaskPool::Ticket> tickets;
    for (int i = 0; i < 100; ++i)
        tickets.push_back(pool.run([&](std::stop_token) {
            // Counted before the latch, so the total is complete when wait() returns.
            ++count;
            done.count_down();
        }));
    done.wait();
    EXPECT_EQ(count, 100);
}

TEST(TaskPool, DroppingTheTicketStopsARunningJob) {
    TaskPool pool(1);
    std::latch started(1), stopped(1);
    {
        auto ticket = pool.run([&](std::stop_token stop) {
            started.count_down();
            while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
            stopped.count_down();
        });
        // Makes sure the drop hits a running job and not a queued one.
        started.wait();
    }
    stopped.wait(); // would hang if the job never saw the stop
}

TEST(TaskPool, ACancelledQueuedJobNeverRuns) {
    TaskPool pool(1);
    std::latch release(1), blockerStarted(1);
    std::atomic<bool> ran = false;
    auto blocker = pool.run([&](std::stop_token) {
        blockerStarted.count_down();
        release.wait();
    });
    // With the only worker busy, the next job has to queue.
    blockerStarted.wait();
    auto queued = pool.run([&](std::stop_token) { ran = true; });
    queued.cancel();
    release.count_down();
    std::latch after(1);
    // Queued behind the cancelled job on the same worker, so once it runs, the other's turn has
    // passed.
    auto marker = pool.run([&](std::stop_token) { after.count_down(); });
    after.wait();
    EXPECT_FALSE(ran);
}

TEST(TaskPool, ReleasedJobOutlivesItsTicket) {
    TaskPool pool(1);
    std::latch done(1);
    // Starts as true, so only the job itself can clear it.
    std::atomic<bool> sawStop = true;
    {
        auto ticket = pool.run([&](std::stop_token stop) {
            // Gives the main thread time to release and drop the ticket first.
            std::this_thread::sleep_for(20ms);
            sawStop = stop.stop_requested();
            done.count_down();
        });
        ticket.release();
    }
    done.wait();
    EXPECT_FALSE(sawStop);
}

TEST(TaskPool, DestructionStopsRunningJobsAndDropsQueuedOnes) {
    std::atomic<bool> queuedRan = false, runningStopped = false;
    std::latch started(1);
    // Declared outside the block so that they outlive the pool; the stop then comes from its
    // destruction.
    TaskPool::Ticket running, queued;
    {
        TaskPool pool(1);
        running = pool.run([&](std::stop_token stop) {
            started.count_down();
            while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
            runningStopped = true;
        });
        running.release();
        queued = pool.run([&](std::stop_token) { queuedRan = true; });
        queued.release();
        started.wait();
    }
    EXPECT_TRUE(runningStopped);
    EXPECT_FALSE(queuedRan);
}

} // namespace
} // namespace velmo
