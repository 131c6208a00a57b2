#pragma once
// Replies as the API client core would hand them to a reply handler.
#include <string>

#include "core/api_response.h"
#include "platform/http.h"

inline ApiResponse ReplyOf(int status, const std::string& body) {
    HttpResult result;
    result.status = status;
    result.body = body;
    return ParseApiResponse(result);
}

inline ApiResponse Ok(const std::string& body) { return ReplyOf(200, body); }

inline ApiResponse TransportFailure() {
    HttpResult result;
    result.error = kHttpErrSend;
    return ParseApiResponse(result);
}
