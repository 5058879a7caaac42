#pragma once
// The host clock: seconds of the steady clock, the one time base of the editor's frames, the
// media players and the camera's frames.

#include <chrono>

namespace velmo {

inline double hostSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace velmo
