#pragma once
// Replies as the request runners hand them to a parser, and fixture files of tests/data.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/api_response.h"
#include "platform/http.h"

// The ApiResponse a runner makes of an exchange that received this status and body.
inline ApiResponse ParsedReply(int status, const std::string& body) {
    HttpResult result;
    result.status = status;
    result.body = body;
    return ParseApiResponse(result);
}

// The ApiResponse a runner makes of an exchange that failed in transport.
inline ApiResponse ParsedTransportFailure(const std::string& error) {
    HttpResult result;
    result.error = error;
    return ParseApiResponse(result);
}

// Bytes of a file below tests/data (KQ_TEST_DATA_DIR); a missing file fails the test.
inline std::string ReadTestDataFile(const std::string& relativePath) {
    std::ifstream in(std::string(KQ_TEST_DATA_DIR) + "/" + relativePath, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << relativePath;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
