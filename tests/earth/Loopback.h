#pragma once
// A cpp-httplib server on a free loopback port for the duration of a test.

#include <atomic>
#include <chrono>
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
