#pragma once
// Helpers of the quote client tests: replies as the request runners build them, fixture files, and
// readable row comparisons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/api_response.h"
#include "core/records.h"
#include "support/replies.h"
#include "platform/http.h"
#include "support/scratch_dir.h"

namespace quotetest {

inline ApiResponse Reply(int status, const std::string& body) { return ParsedReply(status, body); }
inline ApiResponse Reply(const std::string& body) { return ParsedReply(200, body); }
inline ApiResponse TransportFailure(const std::string& error) { return ParsedTransportFailure(error); }

// Bytes of a file below tests/data/quotes.
inline std::string Fixture(const std::string& name) { return ReadTestDataFile("quotes/" + name); }

using Rows = std::vector<std::pair<std::string, std::string>>;

inline Rows AsPairs(const std::vector<QuoteDetailRow>& rows) {
    Rows pairs;
    for (const auto& row : rows) pairs.emplace_back(row.label, row.value);
    return pairs;
}

// Captures one rows callback.
struct RowsResult {
    int calls = 0;
    std::vector<QuoteDetailRow> rows;
    std::string error;
    auto Callback() {
        return [this](const std::vector<QuoteDetailRow>& r, const std::string& e) {
            ++calls;
            rows = r;
            error = e;
        };
    }
};

// A documents folder of this test's own, so that the client data folder (and the snapshot cache file in
// it) is not shared with test processes running at the same time. Set while no request is in flight.
class ScopedDocumentsDir {
public:
    ScopedDocumentsDir() {
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) {
            hadPrevious = true;
            previous = old;
        }
        setenv("XDG_DOCUMENTS_DIR", dir.path().c_str(), 1);
    }
    ~ScopedDocumentsDir() {
        if (hadPrevious)
            setenv("XDG_DOCUMENTS_DIR", previous.c_str(), 1);
        else
            unsetenv("XDG_DOCUMENTS_DIR");
    }
    ScopedDocumentsDir(const ScopedDocumentsDir&) = delete;
    ScopedDocumentsDir& operator=(const ScopedDocumentsDir&) = delete;

private:
    ScratchDir dir;
    bool hadPrevious = false;
    std::string previous;
};

}  // namespace quotetest
