#pragma once
// A serial queue: one thread of its own running queued jobs in order, started by the first job.
// Dropping the queue runs what is queued, then ends the thread; a queue dropped by one of its own
// jobs lets the thread finish by itself.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmo {

class SerialQueue {
public:
    SerialQueue() = default;
    ~SerialQueue() {
        {
            std::lock_guard lock(state_->mutex);
            state_->closing = true;
        }
        state_->wake.notify_one();
        if (!thread_.joinable()) return;
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job) {
        {
            std::lock_guard lock(state_->mutex);
            state_->jobs.push_back(std::move(job));
            if (!thread_.joinable()) thread_ = std::thread(run, state_);
        }
        state_->wake.notify_one();
    }

    // Whether a job was ever queued (and so the thread runs or ran).
    bool started() const {
        std::lock_guard lock(state_->mutex);
        return thread_.joinable();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool closing = false;
    };
    static void run(std::shared_ptr<State> state) {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [&] { return state->closing || !state->jobs.empty(); });
            if (state->jobs.empty()) return;
            auto job = std::move(state->jobs.front());
            state->jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr; // release what the job held before taking the lock again
            lock.lock();
        }
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_; // written under the state's lock
};

} // namespace velmo
