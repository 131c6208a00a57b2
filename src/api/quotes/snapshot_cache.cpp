/*
 * Keeps the whole-market snapshot in one process-wide cache object mirrored to a JSON file, and
 * answers FetchFullQuotes from memory while the rows are younger than kFullQuotesFreshSeconds. The
 * first fetch reads the file once under cache.mutex. A stale or empty cache starts a request whose
 * reply goes through ParseFullQuotes: new rows are stored in memory, stamped with the request's
 * start time, and then written to the file. Each replacement raises generation, which
 * WriteCacheFile checks under fileMutex so that an older reply never overwrites a newer file. A
 * reply that brings no rows falls back to the cached rows.
 */
#include "api/quotes/snapshot_cache.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "api/quotes/quote_parsers.h"
#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "core/endpoints.h"
#include "core/url_util.h"

namespace {

// Wall-clock seconds since the epoch, the unit of fetchedAt and of the file's "ts" stamp.
int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Used for every numeric column of a row, so a NaN or infinite price reads back from the file as
// 0.
void WriteNumber(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* key, double value) {
    writer.Key(key);
    // The writer refuses NaN and infinity and would leave the key without a value: the file would no
    // longer parse and every row would be lost.
    writer.Double(std::isfinite(value) ? value : 0.0);
}

// The text is built before fileMutex is taken, so replies that finish together only queue for the
// check and the write. Example: replies with generations 3 and 4 finish together; if 4 writes
// first, writtenGeneration becomes 4 and 3 returns at the check, leaving 4's rows in the file.
void WriteCacheFile(FullQuotesCache& cache, const std::string& path, const std::vector<FullQuote>& rows,
                    int64_t fetchedAt, uint64_t generation) {
    const std::string text = SerializeFullQuotesCache(rows, fetchedAt);
    std::lock_guard<std::mutex> lock(cache.fileMutex);
    if (generation <= cache.writtenGeneration) return;  // a later snapshot is already in the file
    // Recorded before the write is tried, so a write that fails still keeps older generations from
    // writing afterwards.
    cache.writtenGeneration = generation;
    // A file that cannot be written keeps its old content; the rows still serve from memory.
    WriteFileAtomically(path, text);
}

}  // namespace

// Function-local static initialisation is thread-safe, so concurrent first calls still create a
// single cache.
FullQuotesCache& TheFullQuotesCache() {
    static FullQuotesCache* cache = new FullQuotesCache();  // lives until exit; workers may still use it
    return *cache;
}

// Clears only the memory state and the loaded flag; generation, writtenGeneration and the file
// stay as they are, so the next fetch reads the file again.
void ResetFullQuotesCache() {
    FullQuotesCache& cache = TheFullQuotesCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.rows.clear();
    cache.fetchedAt = 0;
    cache.loaded = false;
}

// Example: fetchedAt 1000 is fresh at now 1059 (59 < 60) and stale at 1060. A stamp of 0 is never
// fresh, and neither is a cache without rows.
bool IsFullQuotesCacheFresh(bool hasRows, int64_t fetchedAt, int64_t now) {
    return hasRows && fetchedAt > 0 && now - fetchedAt < kFullQuotesFreshSeconds;
}

void ReadFullQuoteRows(const JsonValue& array, std::vector<FullQuote>& out) {
    out.clear();
    if (!array.IsArray()) return;
    out.reserve(array.Size());
    // One pass over each row's members, keys told apart by length first: the whole market is read at
    // once and this loop is most of the reader's own cost.
    for (const auto& element : array.GetArray()) {
        if (!element.IsObject()) continue;
        FullQuote row;
        for (const auto& member : element.GetObject()) {
            const char* key = member.name.GetString();
            const rapidjson::SizeType length = member.name.GetStringLength();
            const JsonValue& v = member.value;
            // Only "dm" and "mc" are read as two-letter strings; any other two-letter string, or a
            // "dm" that is not a string, is dropped.
            if (length == 2 && v.IsString()) {
                if (key[0] == 'd' && key[1] == 'm') row.dm.assign(v.GetString(), v.GetStringLength());
                else if (key[0] == 'm' && key[1] == 'c') row.mc.assign(v.GetString(), v.GetStringLength());
                continue;
            }
            if (!v.IsNumber()) continue;
            double* target = nullptr;
            // The numeric keys are p, v, yc, pc and cje; every other key is ignored, and when a
            // key repeats, the last value wins.
            if (length == 1) {
                if (key[0] == 'p') target = &row.p;
                else if (key[0] == 'v') target = &row.v;
            } else if (length == 2 && key[1] == 'c') {
                if (key[0] == 'y') target = &row.yc;
                else if (key[0] == 'p') target = &row.pc;
            } else if (length == 3 && std::memcmp(key, "cje", 3) == 0) {
                target = &row.cje;
            }
            // GetDouble also converts integer JSON numbers, so "v": 1200 reads as 1200.0.
            if (target) *target = v.GetDouble();
        }
        // A row without a code is dropped, so every row in `out` has a non-empty dm.
        if (row.dm.empty()) continue;
        out.push_back(std::move(row));
    }
}

void LoadFullQuotesCache(FullQuotesCache& cache, const std::string& path, int64_t now) {
    // An empty path means there is no data folder; the cache stays as it was, and the caller still
    // marks it loaded.
    if (path.empty()) return;
    std::string text;
    if (!ReadWholeFile(path, text) || text.empty()) return;
    // Full precision: the default number reader can land one step off, and a cached price must read
    // back as the very double that was written. Iterative, so no file can exhaust the stack.
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
    // On any parse failure the cache keeps what it held, which is normally nothing, since this
    // runs only before the first load.
    if (doc.HasParseError() || !doc.IsObject()) return;
    auto ts = doc.FindMember("ts");
    // Example: a file stamped 1700 read at now 1650 leaves fetchedAt at 0. Its rows still load,
    // but they are never fresh, so the next fetch downloads and can fall back on them.
    if (ts != doc.MemberEnd() && ts->value.IsInt64() && ts->value.GetInt64() <= now) {
        cache.fetchedAt = ts->value.GetInt64();
    }
    auto data = doc.FindMember("data");
    // ReadFullQuoteRows clears cache.rows first; this happens only when a "data" array exists.
    if (data != doc.MemberEnd() && data->value.IsArray()) ReadFullQuoteRows(data->value, cache.rows);
}

std::string SerializeFullQuotesCache(const std::vector<FullQuote>& rows, int64_t fetchedAt) {
    rapidjson::StringBuffer buffer;
    // About 96 bytes per row are reserved; the buffer still grows if rows are longer.
    buffer.Reserve(64 + rows.size() * 96);
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("ts");
    writer.Int64(fetchedAt);
    writer.Key("data");
    writer.StartArray();
    for (const auto& row : rows) {
        writer.StartObject();
        writer.Key("dm");
        writer.String(row.dm.c_str(), static_cast<rapidjson::SizeType>(row.dm.size()));
        // An empty name is left out; the reader then leaves mc empty, so the row reads back the
        // same.
        if (!row.mc.empty()) {
            writer.Key("mc");
            writer.String(row.mc.c_str(), static_cast<rapidjson::SizeType>(row.mc.size()));
        }
        WriteNumber(writer, "p", row.p);
        WriteNumber(writer, "yc", row.yc);
        WriteNumber(writer, "pc", row.pc);
        WriteNumber(writer, "v", row.v);
        WriteNumber(writer, "cje", row.cje);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string FullQuotesCachePath() {
    // An empty directory gives an empty path, which both LoadFullQuotesCache and ParseFullQuotes
    // treat as "no file".
    std::string dir = GetClientDataDir(true);
    if (dir.empty()) return {};
    return dir + "/" + kFullQuotesCacheFile;
}

std::string FullQuotesRequestPath() {
    // The key comes from the settings and is percent-encoded, so it cannot add further query
    // parameters.
    return "/cw?key=" + UrlEncode(ConfigSetting("snapshot_access_key", "kx68136813"));
}

void ParseFullQuotes(const ApiResponse& response, FullQuotesCache& cache, const FullQuotesRequest& request) {
    // Cached rows go to the callback while cache.mutex is held, so they cannot change during the
    // call; the callback must not lock that mutex again. The error branch unlocks first.
    auto fallback = [&](const char* defaultText) {
        std::unique_lock<std::mutex> lock(cache.mutex);
        if (!cache.rows.empty()) {
            request.callback(cache.rows, std::string());
            return;
        }
        lock.unlock();
        request.callback(std::vector<FullQuote>{}, response.message.empty() ? std::string(defaultText) : response.message);
    };
    const JsonValue* array = GetDataArray(response);
    if (!array) {
        fallback(kQuoteInvalidResponse);
        return;
    }
    std::vector<FullQuote> rows;
    ReadFullQuoteRows(*array, rows);
    // An array without a single usable row counts as an empty reply, and the cached rows stay
    // untouched.
    if (rows.empty()) {
        fallback(kQuoteEmptyResponse);
        return;
    }
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        // Copied, because `rows` is still needed outside the lock for the file write and the
        // callback.
        cache.rows = rows;
        // The stamp is the request's start, not its arrival. Example: asked at 1000 and answered
        // at 1020, the rows are fresh until 1060.
        cache.fetchedAt = request.requestStartedAt;
        generation = ++cache.generation;
    }
    // The file is written before the callback runs; an empty cachePath skips the file.
    if (!request.cachePath.empty()) WriteCacheFile(cache, request.cachePath, rows, request.requestStartedAt, generation);
    request.callback(rows, std::string());
}

void ApiClient::FetchFullQuotes(FullQuotesCallback callback) {
    // One `now` serves the load check, the freshness test and the request's start stamp.
    const int64_t now = UnixSeconds();
    const std::string path = FullQuotesCachePath();
    FullQuotesCache& cache = TheFullQuotesCache();
    {
        std::unique_lock<std::mutex> lock(cache.mutex);
        // Set even when loading fails, so the file is read at most once until
        // ResetFullQuotesCache.
        if (!cache.loaded) {
            LoadFullQuotesCache(cache, path, now);
            cache.loaded = true;
        }
        if (IsFullQuotesCacheFresh(!cache.rows.empty(), cache.fetchedAt, now)) {
            callback(cache.rows, std::string());
            return;
        }
    }
    // The lock ends with the block above, so no network exchange runs while cache.mutex is held.
    FullQuotesRequest request{std::move(callback), now, path};
    FetchJson(ServiceUrl(service::kApi, FullQuotesRequestPath()),
              [request = std::move(request)](const ApiResponse& response) {
                  // Looks up the same process-wide cache when the reply arrives, instead of
                  // capturing a reference to it.
                  ParseFullQuotes(response, TheFullQuotesCache(), request);
              });
}
