#pragma once
// One HTTP GET over libcurl, the transport of the earth feeds and of the byte-range reader: one
// easy handle per request, cancellation through a stop token, an idle time-out (connect and low
// speed, never a total time-out unless a deadline is given), a cap on the body, and a look at the
// final response's status and headers before any of its body is taken.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace velmo {

// The request was cancelled through its stop token.
struct Cancelled : std::exception {
    const char* what() const noexcept override { return "cancelled"; }
};

// The transport failed: no connection, a time-out, a refused redirect, a malformed address.
struct HttpError : std::runtime_error {
    enum class Kind { badURL, badServerResponse, transport };
    HttpError(Kind kind, const std::string& text) : std::runtime_error(text), kind(kind) {}
    Kind kind;
};

struct HttpRequest {
    // Header names in lower case, values without surrounding spaces.
    using Headers = std::map<std::string, std::string>;

    std::string url;
    std::vector<std::string> headers; // "Name: value" lines sent with the request
    std::chrono::seconds idle{35};    // connect time-out, and the longest stall of the body
    // When set, the whole transfer ends with a time-out at this instant.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool decode = false;   // ask for compressed bodies and decode them
    std::string redirects; // protocols a redirect may lead to ("https"); empty: none followed
    // Called once the final response's headers are in, with its status; answers how many body
    // bytes it may bring, or nothing to abandon the transfer at once.
    std::function<std::optional<std::size_t>(long status, const Headers&)> accept;
    std::stop_token stop;
};

struct HttpResponse {
    long status = 0;
    HttpRequest::Headers headers;
    std::vector<std::uint8_t> body;
    bool refused = false;   // `accept` answered nothing; the body was not read
    bool overflow = false;  // the body ran past what `accept` allowed; it stopped there
    bool truncated = false; // the connection closed before the announced length arrived
};

// Performs the request. Throws Cancelled when the stop token asks, HttpError for the transport.
HttpResponse httpGet(const HttpRequest& request);

} // namespace velmo
