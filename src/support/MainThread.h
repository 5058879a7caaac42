#pragma once
// Hands work back to the event loop of the main thread, from any thread.

#include <functional>
#include <memory>

namespace velmo::MainThread {

// Queues the function to run on the main thread's event loop; it runs after the caller's
// current event is handled, never inside post itself. Dropped when no event loop exists.
void post(std::function<void()> work);

// Whether the calling thread is the main thread.
bool isCurrent();

// Lets work handed to the main thread find its owner, or find it gone. The owner, made and
// dropped on the main thread, holds one as a member; the links it hands out go to any thread.
template<class Owner> class Lifeline {
public:
    class Link {
    public:
        // Queues `work(owner)` for the main thread, to run only if the owner still lives then.
        template<class Work> void post(Work work) const {
            MainThread::post([owner = owner_, work = std::move(work)]() mutable {
                if (*owner) work(**owner);
            });
        }
        // On the main thread: the owner, or null once it is gone.
        Owner* get() const { return *owner_; }

    private:
        friend Lifeline;
        explicit Link(std::shared_ptr<Owner*> owner) : owner_(std::move(owner)) {}
        std::shared_ptr<Owner*> owner_;
    };

    explicit Lifeline(Owner* owner) : owner_(std::make_shared<Owner*>(owner)) {}
    ~Lifeline() { *owner_ = nullptr; }
    Lifeline(const Lifeline&) = delete;
    Lifeline& operator=(const Lifeline&) = delete;

    Link link() const { return Link(owner_); }

private:
    std::shared_ptr<Owner*> owner_;
};

} // namespace velmo::MainThread
