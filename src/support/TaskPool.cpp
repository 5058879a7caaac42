/*
 * Workers take entries from one queue in order, and one mutex guards the queue and the list of
 * running stop sources. A job's source is shared by its ticket, its entry and that list, so both
 * the ticket and the destructor can cancel it. The destructor signals before it joins.
 */
#include "support/TaskPool.h"

#include <algorithm>

namespace velmo {

TaskPool::TaskPool(unsigned threads) {
    if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this, stop = poolStop_.get_token()] { work(stop); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(mutex_);
        poolStop_.request_stop();
        for (auto& entry : queue_) entry.source.request_stop();
        queue_.clear();
        for (auto& source : running_) source.request_stop();
    }
    wake_.notify_all();
    threads_.clear(); // joins
}

TaskPool::Ticket TaskPool::run(Job job) {
    std::stop_source source;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(job), source});
    }
    wake_.notify_one();
    return Ticket(source);
}

void TaskPool::work(std::stop_token poolStop) {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, poolStop, [this] { return !queue_.empty(); });
            if (poolStop.stop_requested()) return;
            entry = std::move(queue_.front());
            queue_.pop_front();
            running_.push_back(entry.source);
        }
        // A job cancelled while it waited stays in the queue until a worker gets here and skips
        // it.
        if (!entry.source.stop_requested()) entry.job(entry.source.get_token());
        std::lock_guard lock(mutex_);
        // Sources compare equal when they share one stop state, which picks out this job's own.
        auto it = std::find(running_.begin(), running_.end(), entry.source);
        if (it != running_.end()) running_.erase(it);
    }
}

TaskPool& TaskPool::shared() {
    static TaskPool pool;
    return pool;
}

} // namespace velmo
