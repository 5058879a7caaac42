#pragma once
// A cpp-httplib server on a free loopback port for the duration of a test.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <httplib.h>
#include <string>
#include <thread>

namespace velmo::test {

class Loopback {
public:
    // The handlers answer Range headers themselves, exactly as each test wants: the server's own
    // range handling is kept out of the way.
    Loopback() {
        server_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
            const_cast<httplib::Request&>(req).ranges.clear();
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    ~Loopback() { stop(); }

    httplib::Server& server() { return server_; }

    // Binds a free port and serves on a thread of its own; the handlers are set before.
    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        stopping = true;
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    // An honest store of one object at `pattern`, answering Range requests with 206 and the
    // matching Content-Range; `seen` hears of every request first.
    void serveRanges(const std::string& pattern, const std::string& file,
                     std::function<void(const httplib::Request&)> seen = {}) {
        server_.Get(pattern, [&file, seen](const httplib::Request& req, httplib::Response& res) {
            if (seen) seen(req);
            long long a = 0, b = 0;
            if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%lld-%lld", &a, &b) != 2) return;
            b = std::min<long long>(b, (long long)file.size() - 1);
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" +
                                                std::to_string(file.size()));
            res.set_content(file.substr(std::size_t(a), std::size_t(b - a + 1)), "application/octet-stream");
        });
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // A handler's stall: sleeps up to `time` but ends early when the server stops.
    void stall(std::chrono::milliseconds time) const {
        const auto until = std::chrono::steady_clock::now() + time;
        while (!stopping && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::atomic<bool> stopping{false};

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace velmo::test
