/*
 * Runs one blocking GET on a fresh libcurl easy handle and reports the outcome as a response or an
 * exception. A single Transfer on httpGet's stack is shared with three C callbacks: onHeader
 * gathers the headers and settles the status and the body limit, onBody keeps bytes only after
 * that, and onProgress polls the stop token. A callback that stops the transfer makes
 * curl_easy_perform return an error, so httpGet reads the flags left in the Transfer to tell a
 * deliberate stop from a failure.
 */
#include "earth/Http.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace velmo {

namespace {

struct Transfer {
    const HttpRequest* request = nullptr;
    CURL* curl = nullptr;
    HttpResponse response;
    bool headersDone = false;
    std::size_t limit = 0;
};

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

// Headers arrive a line at a time for every response of the transfer (interim ones and
// redirects too); the blank line ends one response's headers.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    // A status line opens a new response, so whatever an interim answer or a redirect left in the
    // map is dropped.
    if (line.starts_with("HTTP/")) {
        t.response.headers.clear();
        return n;
    }
    if (line != "\r\n" && line != "\n") {
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string name(line.substr(0, colon));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            // A repeated header keeps its last value. The lower-case key is what lets the
            // "location" lookup below match any spelling.
            t.response.headers[name] = trimmed(line.substr(colon + 1));
        }
        return n;
    }
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    // An interim answer, or a redirect libcurl is about to follow: the final response comes next.
    if (status < 200) return n;
    // With no redirects allowed, or a 3xx without a location such as 304, the answer counts as
    // final and reaches `accept`.
    if (status >= 300 && status < 400 && !t.request->redirects.empty() &&
        t.response.headers.contains("location"))
        return n;
    t.response.status = status;
    t.headersDone = true;
    if (t.request->accept) {
        const auto limit = t.request->accept(status, t.response.headers);
        // Returning 0 instead of n makes libcurl end with CURLE_WRITE_ERROR; the flag tells
        // httpGet that this was a choice.
        if (!limit) {
            t.response.refused = true;
            return 0;
        }
        t.limit = *limit;
        // Reserves 1 MiB at most, so a generous limit costs no memory before bytes arrive.
        t.response.body.reserve(std::min<std::size_t>(t.limit, 1 << 20));
    }
    return n;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (!t.headersDone) return n; // the body of a redirect that is being followed
    auto& body = t.response.body;
    // A chunk that would pass the limit is refused whole: with a limit of 10 and 8 bytes held, a
    // chunk of 3 leaves the body at 8. Subtracting avoids an overflowing sum.
    if (n > t.limit - body.size()) {
        t.response.overflow = true;
        return 0;
    }
    body.insert(body.end(), data, data + n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& t = *static_cast<Transfer*>(user);
    return t.request->stop.stop_requested() ? 1 : 0;
}

void initialiseOnce() {
    static std::once_flag once;
    // Global initialisation must not race between threads, so the first request does it and
    // concurrent ones wait.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

HttpResponse httpGet(const HttpRequest& request) {
    if (request.stop.stop_requested()) throw Cancelled();
    initialiseOnce();
    if (!request.url.starts_with("https://") && !request.url.starts_with("http://"))
        throw HttpError(HttpError::Kind::badURL, "not an HTTP address: " + request.url);

    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw HttpError(HttpError::Kind::transport, "no HTTP handle");
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl_slist_free_all);
    for (const auto& h : request.headers) {
        // Append returns the list's head, which stays the same after the first line. Ownership is
        // released before the reset because resetting to the same pointer would free the list.
        curl_slist* next = curl_slist_append(headers.get(), h.c_str());
        if (!next) throw HttpError(HttpError::Kind::transport, "out of memory");
        (void)headers.release();
        headers.reset(next);
    }

    Transfer t;
    t.request = &request;
    t.curl = curl.get();
    // The cap of 64 MiB holds for a request without `accept`; otherwise its answer replaces this.
    t.limit = std::size_t(64) << 20;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // libcurl calls the progress function only when this is 0, so cancellation depends on it.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    const long idleMs = long(std::chrono::milliseconds(request.idle).count());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, idleMs);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // At least 1, because 0 would switch the stall check off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max<std::int64_t>(1, request.idle.count())));
    if (request.deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            *request.deadline - std::chrono::steady_clock::now());
        // A time-out of 0 means no limit to libcurl, so a remainder under one millisecond, which
        // casts to 0, must fail here.
        if (left.count() <= 0) throw HttpError(HttpError::Kind::transport, "deadline passed");
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(left.count()));
    }
    if (request.decode) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    if (!request.redirects.empty()) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, request.redirects.c_str());
    }

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_ABORTED_BY_CALLBACK) throw Cancelled();
    if (code == CURLE_WRITE_ERROR && (t.response.refused || t.response.overflow))
        return std::move(t.response);
    // What arrived after the final headers is still handed over, marked as incomplete.
    if (code == CURLE_PARTIAL_FILE && t.headersDone) {
        t.response.truncated = true;
        return std::move(t.response);
    }
    if (code == CURLE_URL_MALFORMAT) throw HttpError(HttpError::Kind::badURL, curl_easy_strerror(code));
    if (code != CURLE_OK) throw HttpError(HttpError::Kind::transport, curl_easy_strerror(code));
    if (!t.headersDone) throw HttpError(HttpError::Kind::badServerResponse, "no HTTP response");
    return std::move(t.response);
}

} // namespace velmo
