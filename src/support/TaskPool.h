#pragma once
// Background work: a fixed set of worker threads running cancellable jobs. A job receives a
// stop token and checks it in its loops; its result goes back to the event loop through
// MainThread::post.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace velmo {

class TaskPool {
public:
    using Job = std::function<void(std::stop_token)>;

    // Cancels its job when dropped, unless released; a finished job is unaffected.
    class Ticket {
    public:
        Ticket() = default;
        explicit Ticket(std::stop_source source) : source_(std::move(source)) {}
        Ticket(Ticket&&) noexcept = default;
        Ticket& operator=(Ticket&& other) noexcept {
            if (this != &other) {
                cancel();
                source_ = std::move(other.source_);
                other.source_ = std::stop_source(std::nostopstate);
            }
            return *this;
        }
        ~Ticket() { cancel(); }

        void cancel() {
            if (source_.stop_possible()) source_.request_stop();
        }
        // Lets the job run on after the ticket is gone.
        void release() { source_ = std::stop_source(std::nostopstate); }
        bool active() const { return source_.stop_possible(); }

    private:
        std::stop_source source_{std::nostopstate};
    };

    explicit TaskPool(unsigned threads = 0);
    // Cancels every queued and running job and waits for the running ones to return.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Queues a job; dropping the ticket cancels it.
    [[nodiscard]] Ticket run(Job job);

    // The pool the application's background work shares.
    static TaskPool& shared();

private:
    struct Entry {
        Job job;
        std::stop_source source;
    };
    void work(std::stop_token poolStop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Entry> queue_;
    std::stop_source poolStop_;
    std::vector<std::stop_source> running_;
    std::vector<std::jthread> threads_;
};

} // namespace velmo
