#pragma once
// Hands work back to the event loop of the main thread, from any thread.

#include <functional>

namespace velmo::MainThread {

// Queues the function to run on the main thread's event loop; it runs after the caller's
// current event is handled, never inside post itself. Dropped when no event loop exists.
void post(std::function<void()> work);

// Whether the calling thread is the main thread.
bool isCurrent();

} // namespace velmo::MainThread
