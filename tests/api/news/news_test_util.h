#pragma once
// Replies as the API client core would hand them to a reply handler.
#include <string>

#include "core/api_response.h"
#include "platform/http.h"
#include "support/replies.h"

inline ApiResponse ReplyOf(int status, const std::string& body) { return ParsedReply(status, body); }

inline ApiResponse Ok(const std::string& body) { return ReplyOf(200, body); }

inline ApiResponse TransportFailure() { return ParsedTransportFailure(kHttpErrSend); }
