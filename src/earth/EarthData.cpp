/*
 * Fetches and parses the globe's live data, draws points into a single-channel picture and
 * computes where the sun stands. For a layer, points downloads the source and hands the body to
 * its parser; lightning instead asks two satellite buckets, picks the newest file in each and
 * reads its flashes. The parsers return none when an answer can't be used, and an empty list when
 * it is usable but holds no points. Downloads throw instead, which fetchSatellite catches and
 * points passes on. Times are Unix seconds, and the time taken as now comes from Sources.
 */
#include "earth/EarthData.h"

#include "earth/GLMReader.h"
#include "earth/Http.h"
#include "earth/Utf8.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>

namespace velmo::EarthData {

namespace {

constexpr double radians = std::numbers::pi / 180;
// 64 × 2²⁰ bytes, the 64 MiB named in the overflow error below.
constexpr std::size_t maxBody = std::size_t(64) << 20;

// The view borrows the bytes and must not outlive them; the lines and fields cut from it borrow
// them too.
std::string_view text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Splits at every comma, keeping empty fields.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    // "a,,b" gives three fields, and an empty line gives one empty field.
    for (std::size_t from = 0;;) {
        const auto comma = line.find(',', from);
        out.push_back(
            line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) return out;
        from = comma + 1;
    }
}

// Splits at every line break of Unicode (LF, VT, FF, CR, CR LF, NEL, LS, PS), dropping empty lines.
std::vector<std::string_view> lines(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0, i = 0;
    // Ends the current line at `end` and starts the next at `next`, which skips the break itself.
    const auto cut = [&](std::size_t end, std::size_t next) {
        if (end > start) out.push_back(s.substr(start, end - start));
        start = i = next;
    };
    while (i < s.size()) {
        // The text is UTF-8, where NEL is the two bytes C2 85, and LS and PS are E2 80 A8 and E2
        // 80 A9. Each length check comes before the indexing it covers, so a sequence cut off at
        // the end is ordinary text.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n' || c == '\v' || c == '\f') {
            cut(i, i + 1);
        } else if (c == '\r') {
            cut(i, i + 1 < s.size() && s[i + 1] == '\n' ? i + 2 : i + 1);
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) {
            cut(i, i + 2);
        } else if (c == 0xE2 && s.substr(i + 1, 1) == "\x80" && i + 2 < s.size() &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
            cut(i, i + 3);
        } else {
            ++i;
        }
    }
    // The last line may have no break after it.
    cut(s.size(), s.size());
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// An empty string doesn't count as digits, so callers need no check of their own.
bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

double unixSeconds(std::chrono::sys_days d) {
    return double(d.time_since_epoch().count()) * 86400;
}

// The UTC calendar date and time of day of Unix seconds.
struct Utc {
    int year = 1970;
    unsigned dayOfYear = 1, hour = 0, minute = 0, second = 0;
};

Utc utc(double t) {
    using namespace std::chrono;
    // Rounding down, not towards zero, puts -0.5 in the second before the epoch, 23:59:59 on 31
    // December 1969.
    const auto seconds = sys_seconds(std::chrono::seconds(std::int64_t(std::floor(t))));
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day date(days);
    const hh_mm_ss time(seconds - days);
    Utc u;
    u.year = int(date.year());
    // Counted from 1: 1 January is day 1 and 1 February is day 32.
    u.dayOfYear = unsigned((days - sys_days(date.year() / January / 1)).count()) + 1;
    u.hour = unsigned(time.hours().count());
    u.minute = unsigned(time.minutes().count());
    u.second = unsigned(time.seconds().count());
    return u;
}

// For path and query values, not whole addresses: letters, digits, - _ . ~ and / stay as they are,
// while other bytes are escaped, so "=" becomes "%3D".
std::string percentEncoded(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : s) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<double> coordinate(const nlohmann::json& storm, const char* key, const char* alternative) {
    auto it = storm.find(key);
    // The alternative is tried only when the first key is absent, not when it holds something
    // unusable.
    if (it == storm.end()) it = storm.find(alternative);
    if (it == storm.end()) return std::nullopt;
    std::optional<double> value;
    if (it->is_number()) value = it->get<double>();
    if (it->is_string()) value = decimal(it->get_ref<const std::string&>());
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

} // namespace

// ---- numbers and dates

std::optional<double> decimal(std::string_view s) {
    // The sign is taken off by hand because from_chars accepts no plus. What remains must be plain
    // digits with at most one point, which keeps out "inf", "nan" and exponents: "+.5" is 0.5 and
    // "5." is 5, but "1e3" and "+-5" are none.
    const bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    const auto point = s.find('.');
    const auto whole = s.substr(0, point);
    const auto fraction = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    if ((!whole.empty() && !digits(whole)) || (!fraction.empty() && !digits(fraction)) ||
        (whole.empty() && fraction.empty()))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

// The magnitude is read before the sign is applied, so values beyond the 64-bit range, and the
// lowest 64-bit value itself, give none.
std::optional<std::int64_t> integer(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (!digits(s)) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

// Takes exactly YYYY-MM-DD and gives the start of that day in UTC: "1970-01-02" is 86,400.
std::optional<double> day(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    const auto y = s.substr(0, 4), m = s.substr(5, 2), d = s.substr(8, 2);
    if (!digits(y) || !digits(m) || !digits(d)) return std::nullopt;
    using namespace std::chrono;
    // The digit checks above guarantee that these three conversions hold a value.
    const year_month_day date{year(int(*integer(y))), month(unsigned(*integer(m))),
                              std::chrono::day(unsigned(*integer(d)))};
    // Refuses dates that don't exist, such as 30 February.
    if (!date.ok()) return std::nullopt;
    return unixSeconds(sys_days(date));
}

double wallClock() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A clock set in the sources replaces the system's, and with it the ages and time windows measured
// below.
double Sources::now() const {
    return clock ? clock() : wallClock();
}

// ---- downloads

Bytes download(const std::string& url, std::stop_token stop, std::chrono::seconds idle) {
    HttpRequest request;
    request.url = url;
    request.idle = idle;
    request.decode = true;
    request.redirects = "https";
    request.stop = std::move(stop);
    // Decides once the status is known: 200 allows a body of up to maxBody, and other answers are
    // refused.
    request.accept = [](long status, const HttpRequest::Headers&) -> std::optional<std::size_t> {
        if (status != 200) return std::nullopt;
        return maxBody;
    };
    HttpResponse response = httpGet(request);
    // From here on each incomplete answer becomes an exception, so a returned body is a whole one.
    if (response.refused || response.status != 200)
        throw HttpError(HttpError::Kind::badServerResponse, "status " + std::to_string(response.status));
    if (response.overflow) throw HttpError(HttpError::Kind::badServerResponse, "body larger than 64 MiB");
    if (response.truncated) throw HttpError(HttpError::Kind::transport, "body cut short");
    // A member isn't moved from implicitly on return; without the move the body would be copied.
    return std::move(response.body);
}

std::optional<std::vector<EarthPoint>> points(EarthLayer layer, const Sources& sources,
                                              std::stop_token stop) {
    switch (layer) {
    case EarthLayer::weather:
        // Weather is not made of points.
        return std::nullopt;
    case EarthLayer::storms:
        return parseCyclones(download(sources.storms + "/CurrentStorms.json", stop), stop);
    case EarthLayer::fires: {
        const Bytes body = download(
            sources.fires + "/data/active_fire/noaa-20-viirs-c2/csv/J1_VIIRS_C2_Global_24h.csv", stop);
        return parseFires(body, sources.now(), stop);
    }
    case EarthLayer::lightning: {
        // The two satellites are fetched side by side, one on another thread and one on this. The
        // task refers to this function's locals, which is sound because get, or the future's
        // destructor if the first fetch throws, waits for it to finish.
        auto second = std::async(std::launch::async,
                                 [&] { return fetchSatellite(sources.buckets[1], sources.now(), stop); });
        const auto first = fetchSatellite(sources.buckets[0], sources.now(), stop);
        const auto other = second.get();
        // One satellite is enough for a result; a satellite that answered without flashes counts
        // as an answer.
        if (!first && !other) return std::nullopt;
        std::vector<EarthPoint> all = first.value_or(std::vector<EarthPoint>{});
        if (other) all.insert(all.end(), other->begin(), other->end());
        return all;
    }
    }
    return std::nullopt;
}

// ---- cyclones

std::optional<std::vector<EarthPoint>> parseCyclones(std::span<const std::uint8_t> bytes,
                                                     std::stop_token stop) {
    // With exceptions turned off, a syntax error gives a discarded value, tested on the next line.
    const auto json = nlohmann::json::parse(text(bytes), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    const auto storms = json.find("activeStorms");
    if (storms == json.end() || !storms->is_array()) return std::nullopt;
    std::vector<EarthPoint> out;
    for (const auto& storm : *storms) {
        if (stop.stop_requested() || !storm.is_object()) return std::nullopt;
        const auto lat = coordinate(storm, "latitudeNumeric", "latitude_numeric");
        const auto lon = coordinate(storm, "longitudeNumeric", "longitude_numeric");
        // One unusable storm rejects the whole list, unlike the fires, where a bad row is merely
        // skipped.
        if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180) return std::nullopt;
        out.push_back({*lat, *lon, 1});
    }
    return out;
}

// ---- fires

std::optional<std::vector<EarthPoint>> parseFires(std::span<const std::uint8_t> bytes, double now,
                                                  std::stop_token stop) {
    if (!validUtf8(bytes)) return std::nullopt;
    const auto all = lines(text(bytes));
    if (all.empty()) return std::nullopt;

    // Empty names keep their places: the data lines keep their empty fields too.
    const auto header = fields(all[0]);
    std::array<std::size_t, 6> column{};
    static constexpr std::array<std::string_view, 6> names{"latitude",   "longitude", "frp",
                                                           "confidence", "acq_date",  "acq_time"};
    for (std::size_t n = 0; n < names.size(); ++n) {
        // Columns are found by name, so they may stand in a different order or have others between
        // them.
        const auto at = std::find_if(header.begin(), header.end(),
                                     [&](std::string_view h) { return trimmed(h) == names[n]; });
        if (at == header.end()) return std::nullopt;
        column[n] = std::size_t(at - header.begin());
    }
    const auto [latAt, lonAt, frpAt, confidenceAt, dateAt, timeAt] = column;
    // A row must reach the rightmost column used: if that is column 12, it needs 13 fields.
    const std::size_t need = *std::max_element(column.begin(), column.end());

    // Rows repeat the same few dates, so each distinct date is parsed once. The transparent
    // comparison finds a string_view without building a string.
    std::map<std::string, double, std::less<>> days;
    std::optional<double> newest;
    std::vector<EarthPoint> out;
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (stop.stop_requested()) return std::nullopt;
        const auto f = fields(all[i]);
        if (f.size() < need + 1) continue;
        const auto lat = decimal(f[latAt]);
        if (!lat || std::abs(*lat) > 90) continue;
        const auto lon = decimal(f[lonAt]);
        if (!lon || std::abs(*lon) > 180) continue;
        // A fire whose power can't be read is kept, with a power of 1.
        const double frp = decimal(f[frpAt]).value_or(1);
        auto known = days.find(f[dateAt]);
        if (known == days.end()) {
            const auto parsed = day(f[dateAt]);
            if (!parsed) continue;
            known = days.emplace(std::string(f[dateAt]), *parsed).first;
        }
        const auto time = integer(f[timeAt]);
        // The time is hours and minutes written as one number, possibly without leading zeros:
        // 1342 is 13:42 and 42 is 00:42, while 1375 is refused for its 75 minutes.
        if (!time || *time < 0 || *time > 2359 || *time % 100 > 59) continue;
        const double t = known->second + double(*time / 100) * 3600 + double(*time % 100) * 60;
        // Rows up to five minutes ahead of now are kept; later ones are dropped before they can
        // count as the newest.
        if (t > now + 300) continue;
        // Taken before the age and confidence filters, because it measures how fresh the file is,
        // not which fires are shown.
        newest = std::max(newest.value_or(t), t);
        const double age = (now - t) / 3600;
        if (age > 24) continue;
        if (f[confidenceAt] == "low" || f[confidenceAt] == "l") continue;
        // Falls with age down to a floor: 12 hours gives 0.6, and from 19.5 hours on it stays at
        // 0.35. A row slightly ahead of now counts as age 0.
        const double fade = std::max(1 - std::max(age, 0.0) / 30, 0.35);
        // Logarithmic, reaching 1 at a power of about 315. A power of 99 gives 2 / 2.5 = 0.8, so a
        // fire 12 hours old has an energy of 0.6 × (0.6 + 0.4 × 0.8) = 0.552.
        const float strength = std::min(float(std::log10(std::max(frp, 0.0) + 1)) / 2.5f, 1.0f);
        const float energy = float(fade) * (0.6f + 0.4f * strength);
        out.push_back({*lat, *lon, energy});
    }
    // Data rows of which none is recent, or none has a usable time, make the file stale and give
    // none. A header alone is a valid file without fires.
    if (all.size() > 1 && newest.value_or(-INFINITY) < now - 86400) return std::nullopt;
    return out;
}

// ---- lightning

std::string listingPrefix(double unixSeconds) {
    // The folder of one UTC hour: 05:07 on 1 February 2024 gives "GLM-L2-LCFA/2024/032/05/".
    const Utc u = utc(unixSeconds);
    char text[40];
    std::snprintf(text, sizeof text, "GLM-L2-LCFA/%04d/%03u/%02u/", u.year, u.dayOfYear, u.hour);
    return text;
}

std::string startAfter(std::string_view satellite, double t) {
    const std::string prefix = listingPrefix(t);
    const Utc u = utc(t);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02u%02u", u.minute, u.second);
    // Drops the 12 characters of "GLM-L2-LCFA/" and then the slashes, leaving "202403205" for that
    // hour. With the clock "0730" appended, the name ends in "_s2024032050730", which sorts just
    // before files starting in that second.
    std::string digitsOfHour = prefix.substr(12);
    digitsOfHour.erase(std::remove(digitsOfHour.begin(), digitsOfHour.end(), '/'), digitsOfHour.end());
    return prefix + "OR_GLM-L2-LCFA_G" + std::string(satellite) + "_s" + digitsOfHour + clock;
}

std::optional<double> startTime(std::string_view key) {
    const auto at = key.find("_s");
    // Thirteen digits are read: four for the year, three for the day and two each for hour, minute
    // and second. A fourteenth character must be present but is not used.
    if (at == std::string_view::npos || key.size() - at - 2 < 14) return std::nullopt;
    const auto s = key.substr(at + 2, 14);
    const auto year = integer(s.substr(0, 4)), dayOfYear = integer(s.substr(4, 3)),
               hour = integer(s.substr(7, 2)), minute = integer(s.substr(9, 2)),
               second = integer(s.substr(11, 2));
    if (!year || !dayOfYear || !hour || !minute || !second || *year < -32767 || *year > 32767)
        return std::nullopt;
    using namespace std::chrono;
    const double january = unixSeconds(sys_days(std::chrono::year(int(*year)) / January / 1));
    // Day 1 is 1 January itself, so day 32 adds 31 days.
    return january + double(*dayOfYear - 1) * 86400 + double(*hour) * 3600 + double(*minute) * 60 +
           double(*second);
}

std::optional<std::vector<std::string>> listingKeys(std::string_view body, std::string_view prefix, double t,
                                                    double now) {
    // The closing tag comes last in a listing, so a body without it is incomplete and gives none.
    if (!validUtf8({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}) ||
        body.find("</ListBucketResult>") == std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> keys;
    constexpr std::string_view open = "<Key>", close = "</Key>";
    for (auto at = body.find(open); at != std::string_view::npos;) {
        const auto from = at + open.size();
        // Each piece ends where the next key begins, so a key without its closing tag can't
        // swallow the one after it.
        const auto next = body.find(open, from);
        const auto piece =
            body.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from);
        at = next;
        const auto end = piece.find(close);
        if (end == std::string_view::npos) continue;
        const auto key = piece.substr(0, end);
        if (!key.starts_with(prefix) || !key.ends_with(".nc")) continue;
        const auto start = startTime(key);
        // The window is checked here by the time in the name, whatever range the server listed.
        if (start && *start > t && *start <= now) keys.emplace_back(key);
    }
    return keys;
}

std::optional<std::vector<EarthPoint>> fetchSatellite(const std::string& bucket, double now,
                                                      std::stop_token stop) {
    // Only files that started within the last 310 seconds are considered.
    const double t = now - 310;
    // The satellite's number is taken from the last two characters of the bucket, so the bucket
    // must end with it.
    const std::string satellite = bucket.size() >= 2 ? bucket.substr(bucket.size() - 2) : bucket;
    const std::string after = startAfter(satellite, t);
    // Just after the hour the window covers two folders: at 06:02:00 it begins at 05:56:50, so
    // hours 05 and 06 are both listed. Otherwise the two prefixes are equal and the set keeps one.
    std::set<std::string> prefixes{listingPrefix(t), listingPrefix(now)};
    std::string chosen;
    for (const auto& prefix : prefixes) {
        if (stop.stop_requested()) return std::nullopt;
        try {
            const Bytes body = download(bucket + "/?list-type=2&prefix=" + percentEncoded(prefix) +
                                            "&start-after=" + percentEncoded(after),
                                        stop, std::chrono::seconds(20));
            const auto keys = listingKeys(text(body), prefix, t, now);
            if (!keys) continue;
            // The digits of the start time have fixed widths, so among keys that are alike up to
            // that point the greatest text is the latest file.
            for (const auto& key : *keys)
                chosen = std::max(chosen, key);
        } catch (const Cancelled&) {
            return std::nullopt;
        } catch (const HttpError&) {
            // A failed listing doesn't end the search, since the other hour may still have a file.
            continue;
        }
    }
    if (chosen.empty()) return std::nullopt;

    GLMReader::HTTPRange range(bucket + "/" + percentEncoded(chosen));
    GLMReader::Flashes flashes;
    try {
        // The reader asks for the parts of the file it needs through this callback, so `range`
        // must outlive the call.
        flashes = GLMReader::flashes([&](std::int64_t offset, std::int64_t count,
                                         std::stop_token s) { return range.read(offset, count, s); },
                                     stop);
    } catch (...) {
        // Whatever goes wrong while reading, cancellation included, counts as no data from this
        // satellite.
        return std::nullopt;
    }
    // Latitudes and longitudes pair up by index, so lists of different lengths can't be matched.
    if (flashes.lat.size() != flashes.lon.size()) return std::nullopt;
    std::vector<EarthPoint> out;
    for (std::size_t i = 0; i < flashes.lat.size(); ++i)
        if (std::abs(flashes.lat[i]) <= 90 && std::abs(flashes.lon[i]) <= 180)
            out.push_back({flashes.lat[i], flashes.lon[i], 1});
    return out;
}

// ---- raster

Bytes raster(std::span<const EarthPoint> points, EarthLayer layer, int width, std::stop_token stop) {
    // Half as high as wide: 360 degrees of longitude across and 180 of latitude down, with north
    // at row 0.
    const int W = std::max(width, 0), H = W / 2;
    Bytes picture(std::size_t(W) * std::size_t(H), 0);
    if (W == 0 || H == 0) return picture;
    for (const EarthPoint& p : points) {
        // Stopping returns the picture drawn so far, so a caller that may stop has to check the
        // token itself.
        if (stop.stop_requested()) break;
        // The spot's radius in pixels: fixed for storms and lightning, growing with energy for the
        // rest, up to 4 at an energy of 1.
        const float r = layer == EarthLayer::storms      ? 19.0f
                        : layer == EarthLayer::lightning ? 6.0f
                                                         : 2 + 2 * p.energy;
        if (!(r > 0) || !std::isfinite(r)) continue;
        const int R = int(std::ceil(r));
        // The half pixel taken off places the point relative to pixel centres: at width 2,048,
        // latitude 0 and longitude 0 fall at row 511.5, column 1,023.5.
        const auto y = float((p.lat / -180 + 0.5) * H - 0.5), x = float((p.lon / 360 + 0.5) * W - 0.5);
        // Far-off positions are dropped before the conversions to int, which would be undefined
        // for values that don't fit.
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 4 * float(W) ||
            std::abs(y) > 4 * float(H))
            continue;
        const int ty = int(std::trunc(y)), tx = int(std::trunc(x));
        // Rows are cut off at the poles, while columns may run past either side and are wrapped
        // when written.
        for (int row = std::max(ty - R, 0); row <= std::min(ty + R, H - 1); ++row) {
            for (int c = tx - R; c <= tx + R; ++c) {
                const float dy = float(row) - y, dx = float(c) - x;
                // The squared distance as a share of the squared radius: 0 at the centre, 1 at the
                // rim.
                const float d = (dy * dy + dx * dx) / (r * r);
                if (d >= 1) continue;
                // Storms fade evenly from centre to rim. The others start at their energy and drop
                // fast: halfway out d is 0.25, leaving 0.75 / 2.75, or about 27 percent of it.
                const float value =
                    layer == EarthLayer::storms ? 1 - std::sqrt(d) : p.energy * (1 - d) / (7 * d + 1);
                const int v = int(value * 255);
                if (v < 0) continue;
                // The remainder of a negative column is negative, so the width is added before the
                // second remainder: at width 2,048, column -3 becomes 2,045.
                auto& cell = picture[std::size_t(row) * std::size_t(W) + std::size_t(((c % W) + W) % W)];
                // Overlapping spots keep the brighter value instead of adding up, so the order of
                // the points doesn't matter.
                cell = std::max<std::uint8_t>(cell, std::uint8_t(std::min(v, 255)));
            }
        }
    }
    return picture;
}

// Reads width and height without decoding the picture. The 24 bytes needed are the signature (8),
// the chunk's length (4), its type (4) and the two sizes (4 each).
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() < 24 || !std::equal(signature, signature + 8, b.begin()) || text(b.subspan(12, 4)) != "IHDR")
        return std::nullopt;
    // PNG numbers are big-endian. The bytes are widened first because shifting a promoted int by
    // 24 could run into its sign bit.
    const auto big = [&](std::size_t at) {
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
               b[at + 3];
    };
    // The header chunk of a PNG holds exactly 13 bytes of data.
    if (big(8) != 13) return std::nullopt;
    return std::pair{big(16), big(20)};
}

// ---- the sun

// The low-precision solar position of the astronomical almanac: good to about a hundredth of a
// degree over this century, far below a pixel of the globe.
std::array<double, 2> subsolarPoint(double unixSeconds) {
    // Days since noon on 1 January 2000, by way of the Julian date: 946,728,000 seconds give 0.
    const double n = unixSeconds / 86400 + 2440587.5 - 2451545;
    const double g = 357.529 + 0.98560028 * n;
    const double q = 280.459 + 0.98564736 * n;
    // The sun's longitude along the ecliptic: the mean longitude q corrected with the mean anomaly
    // g for the uneven speed of the orbit.
    const double L = q + 1.915 * std::sin(g * radians) + 0.020 * std::sin(2 * g * radians);
    const double e = 23.439 - 0.00000036 * n;
    // atan2 keeps the quadrant, which a plain arctangent of the quotient would lose.
    const double alpha =
        std::atan2(std::cos(e * radians) * std::sin(L * radians), std::cos(L * radians)) / radians;
    const double delta = std::asin(std::sin(e * radians) * std::sin(L * radians)) / radians;
    // Greenwich sidereal time in hours; one hour is 15 degrees of longitude.
    const double G = std::fmod(18.697374558 + 24.06570982441908 * n, 24);
    // The difference lies between -540 and 540, so adding 540 keeps fmod's argument from going
    // negative, and the result falls between -180 and 180.
    return {delta, std::fmod(alpha - 15 * G + 540, 360) - 180};
}

// A unit vector towards the sun, with y pointing north and longitude 0 along x. East is negative
// z: latitude 0 and longitude 90 give (0, 0, -1). The fourth component is 0.
std::array<float, 4> sun(double unixSeconds) {
    const auto [lat, lon] = subsolarPoint(unixSeconds);
    const double phi = lat * radians, lambda = lon * radians;
    return {float(std::cos(phi) * std::cos(lambda)), float(std::sin(phi)),
            float(-std::cos(phi) * std::sin(lambda)), 0};
}

} // namespace velmo::EarthData
