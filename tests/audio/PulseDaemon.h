#pragma once
// A private sound server for the capture tests: its own runtime directory and socket, two silent
// outputs ("velmo_speakers", the default, and "velmo_headphones"), and two virtual microphones
// listening to them ("velmo_mic", the default, and "velmo_mic2"). This process talks only to it; it
// is stopped at the end and dies with the test. Also plays tones into it.

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <pulse/simple.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmo::test {

class PulseDaemon {
public:
    PulseDaemon() {
        char pattern[] = "/tmp/velmo-pulse-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = pattern;
        const std::string socket = dir_ + "/native";
        {
            std::ofstream script(dir_ + "/test.pa");
            script
                << "load-module module-native-protocol-unix socket=" << socket << " auth-anonymous=1\n"
                << "load-module module-null-sink sink_name=velmo_speakers rate=48000 channels=2\n"
                << "load-module module-null-sink sink_name=velmo_headphones rate=48000 channels=2\n"
                << "load-module module-virtual-source source_name=velmo_mic master=velmo_speakers.monitor\n"
                << "load-module module-virtual-source source_name=velmo_mic2 "
                   "master=velmo_headphones.monitor\n"
                << "set-default-sink velmo_speakers\n"
                << "set-default-source velmo_mic\n"
                // A null output renders in two-second blocks while nobody asks for less, so the
                // outputs wait suspended until a listener asks for 10 ms (see below).
                << "suspend-sink velmo_speakers 1\n"
                << "suspend-sink velmo_headphones 1\n";
        }
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", dir_.c_str(), 1);
        setenv("PULSE_STATE_PATH", dir_.c_str(), 1);
        setenv("PULSE_COOKIE", (dir_ + "/cookie").c_str(), 1);

        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setenv("HOME", dir_.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
            const std::string log = dir_ + "/log";
            if (!freopen(log.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
            const std::string script = "--file=" + dir_ + "/test.pa";
            execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=30",
                   "--use-pid-file=no", "--disable-shm=yes", "--realtime=no", "--high-priority=no",
                   "--system=no", "--log-target=stderr", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && pid_ > 0; ++i) {
            if (pactl("info") == 0) {
                ready_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (ready_) keepOutputsQuick();
    }

    ~PulseDaemon() {
        stop_ = true;
        for (auto& t : listeners_)
            t.join();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    bool ready() const { return ready_; }

    // Holds both outputs at a 10 ms rhythm from the start, so the tests hear what they play at once.
    void keepOutputsQuick() {
        for (const char* monitor : {"velmo_speakers.monitor", "velmo_headphones.monitor"}) {
            std::atomic<bool> connected{false};
            listeners_.emplace_back([this, monitor, &connected] {
                const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
                const auto any = std::uint32_t(-1);
                const pa_buffer_attr attr{any, any, any, any, 1920};
                pa_simple* s = pa_simple_new(nullptr, "velmo-test", PA_STREAM_RECORD, monitor, "keeper",
                                             &spec, nullptr, &attr, nullptr);
                connected = true;
                if (!s) return;
                std::vector<float> block(480);
                while (!stop_ &&
                       pa_simple_read(s, block.data(), block.size() * sizeof(float), nullptr) >= 0) {
                }
                pa_simple_free(s);
            });
            while (!connected)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ready_ = ready_ && pactl("suspend-sink velmo_speakers 0") == 0 &&
                 pactl("suspend-sink velmo_headphones 0") == 0;
    }
    // Runs pactl against this server; its exit status.
    int pactl(const std::string& arguments) const {
        return std::system(("pactl " + arguments + " >/dev/null 2>&1").c_str());
    }

private:
    std::string dir_;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> listeners_;
};

// A sine played into one output (the default when none is named) until it is dropped.
class TonePlayer {
public:
    TonePlayer(double hz, float amplitude, const char* sink = nullptr) {
        thread_ = std::thread([this, hz, amplitude, sink] {
            const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
            // Half a second queued on the server: a busy machine that stalls this thread must not
            // starve the stream, or the gap and the restart reach the analyser as clicks in every band.
            pa_buffer_attr attr{std::uint32_t(-1), 4 * 24000, std::uint32_t(-1), std::uint32_t(-1),
                                std::uint32_t(-1)};
            int error = 0;
            pa_simple* s = pa_simple_new(nullptr, "velmo-test", PA_STREAM_PLAYBACK, sink, "tone", &spec,
                                         nullptr, &attr, &error);
            if (!s) return;
            playing_ = true;
            std::vector<float> block(480);
            std::int64_t n = 0;
            while (!stop_) {
                for (float& v : block)
                    v = amplitude * float(std::sin(2 * std::numbers::pi * hz * double(n++) / 48000));
                if (pa_simple_write(s, block.data(), block.size() * sizeof(float), &error) < 0) break;
            }
            pa_simple_free(s);
        });
    }
    ~TonePlayer() {
        stop_ = true;
        thread_.join();
    }
    bool playing() const { return playing_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> playing_{false};
    std::thread thread_;
};

} // namespace velmo::test
