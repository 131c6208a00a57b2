#pragma once
// Helpers shared by the boards client's own source files; not for other clients.
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "core/api_response.h"

// strtod in the C locale whatever the process locale: the service writes "." as its decimal point.
double StrtodClassic(const char* text, char** end);

// The member of an object, or null when the value is not an object or has no such member.
const rapidjson::Value* FindMemberValue(const rapidjson::Value& object, const char* name);

// Appends `label` + `value` when the value is not empty.
void AppendPart(std::string& line, const char* label, const std::string& value);

// FailureText with HTTP status 0, without copying the reply's raw body (a ranking reply can be
// megabytes; FailureText reads only the code, the message and the document).
std::string BoardFailureText(const ApiResponse& response);
