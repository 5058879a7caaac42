#pragma once
// A serial queue: one thread of its own running queued jobs in order. Dropping the queue runs
// what is queued, then ends the thread; a queue dropped by one of its own jobs lets the thread
// finish by itself.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmo {

class SerialQueue {
public:
    SerialQueue() : state_(std::make_shared<State>()) {
        thread_ = std::thread([state = state_] {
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
        });
    }
    ~SerialQueue() {
        {
            std::lock_guard lock(state_->mutex);
            state_->closing = true;
        }
        state_->wake.notify_one();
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
        }
        state_->wake.notify_one();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool closing = false;
    };
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace velmo
