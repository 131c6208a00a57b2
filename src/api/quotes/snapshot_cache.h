#pragma once
// The whole-market snapshot and its process-wide cache, mirrored in full_quotes_cache.json in the client
// data folder so that a restart within a minute needs no download.
//
// File format (compact JSON, UTF-8): {"ts": <int64 seconds, start of the request that gave the rows>,
// "data": [{"dm": code, "mc": name (left out when empty), "p", "yc", "pc", "v", "cje": numbers}, ...]}.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/api_client.h"
#include "core/json_readers.h"

inline constexpr int64_t kFullQuotesFreshSeconds = 60;
inline constexpr const char* kFullQuotesCacheFile = "full_quotes_cache.json";

struct FullQuotesCache {
    std::mutex mutex;  // guards the members below; never held across a network exchange
    std::vector<FullQuote> rows;
    int64_t fetchedAt = 0;  // seconds since the epoch; 0 when unknown
    bool loaded = false;    // the cache file was read (or tried) once
    uint64_t generation = 0;  // counts replacements of `rows`

    // Serialises the file writes of replies that finish together; the file only ever moves forward to
    // the rows of a later replacement.
    std::mutex fileMutex;
    uint64_t writtenGeneration = 0;  // guarded by fileMutex
};

// The one cache of the process.
FullQuotesCache& TheFullQuotesCache();
// Back to the state of a new process (empty, not loaded), as the tests need between cases.
void ResetFullQuotesCache();

// Fresh: rows present, a stamp, and less than a minute since it (a clock set back counts as fresh).
bool IsFullQuotesCacheFresh(bool hasRows, int64_t fetchedAt, int64_t now);
// Objects of the array with a string "dm" into rows; numbers only from JSON numbers. Clears `out` first.
void ReadFullQuoteRows(const JsonValue& array, std::vector<FullQuote>& out);
// Fills rows and stamp from the file; the caller holds cache.mutex. Anything unreadable is ignored. A
// stamp that lies after `now` is not taken: such a file cannot tell how old its rows are.
void LoadFullQuotesCache(FullQuotesCache& cache, const std::string& path, int64_t now);
// The file's text for these rows and stamp.
std::string SerializeFullQuotesCache(const std::vector<FullQuote>& rows, int64_t fetchedAt);
// <client data folder>/full_quotes_cache.json, or "" when there is no data folder.
std::string FullQuotesCachePath();
// "/cw?key=" and the snapshot access key (setting "snapshot_access_key").
std::string FullQuotesRequestPath();

struct FullQuotesRequest {
    ApiClient::FullQuotesCallback callback;
    int64_t requestStartedAt = 0;
    std::string cachePath;
};
// The reply handler of a snapshot request: new rows replace the cache and the file; otherwise the cached
// rows answer, or the error when there are none. Calls the callback exactly once.
void ParseFullQuotes(const ApiResponse& response, FullQuotesCache& cache, const FullQuotesRequest& request);
