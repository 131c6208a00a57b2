#pragma once
// Tolerant readers and item-array locators over the service's JSON replies, whose shapes vary
// between endpoints: rows at the root, under "data", "list", "items" and the like, sometimes as JSON
// text inside a string; numbers as numbers or numeric texts; flags as booleans, integers or words.
// Pure functions; they never throw. Locators return pointers into the given document (or into `keep`),
// valid while that document lives, or null.
#include <cstdint>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "core/api_response.h"

using JsonValue = rapidjson::Value;
using JsonDocumentPtr = std::shared_ptr<rapidjson::Document>;

// The root array, else root.data, else root.list when that is an array.
const JsonValue* GetDataArray(const ApiResponse& response);
// root.data.list when it is an array.
const JsonValue* GetDataListArray(const ApiResponse& response);
// The record object of a reply about one instrument: the first object found in "data", "result" or
// "list" (object or first array element; "list" only as an array), else the root when it carries a
// quote member ("p", "pc", "o", "h").
const JsonValue* FindQuoteObject(const ApiResponse& response);

// v, v.data, v.data.data, v.data.list or v.list, whichever is first an array.
const JsonValue* FindDataListArray(const JsonValue& v);
// The widest search, for history and bar replies: FindDataListArray, then the members "data", "list",
// "items", "rows", "records", "result" of v.data and of v, each also as embedded JSON text. `keep`
// receives the second document when the array came out of a text.
const JsonValue* FindItemArray(const JsonValue& v, JsonDocumentPtr& keep);
// The array inside a string that holds JSON text (found with FindDataListArray); `keep` is replaced by
// the new document only when an array is found.
const JsonValue* ParseEmbeddedArray(const JsonValue& v, JsonDocumentPtr& keep);
const JsonValue* GetDataMember(const JsonValue& root);      // root.data when it is an object
const JsonValue* GetDataItemsArray(const JsonValue& root);  // root.data.items when it is an array
const JsonValue* FindItemsArray(const JsonValue& root);     // root.data.items, else root.data as an array

// A number as double; a text read like strtod (leading number, 0 when none or out of range); else 0.
double JsonToDouble(const JsonValue& v);
// A string's text up to its first NUL; else empty.
std::string JsonStringValue(const JsonValue& v);
// Stores a number, or a text that reads as one, through `out`; false (out unchanged) otherwise.
bool TryGetDoubleMember(const JsonValue& obj, const char* key, double* out);
// An integer member cut to 32 bits, or a text read like strtol within int32; else `fallback`.
int32_t GetIntMember(const JsonValue& obj, const char* key, int32_t fallback);
// Booleans, int32 integers (non-zero is true) and the words true/1/yes, false/0/no (trimmed, any
// case); `found` tells whether a value was read. Anything else is false with found false.
bool TryGetBoolMember(const JsonValue& obj, const char* key, bool* found);
// A numeric member with two decimals and "%", else "-".
std::string FormatPercentMember(const JsonValue& obj, const char* key);
// Display text of a scalar: strings as they are ("-" when empty), numbers with six significant
// digits, "true"/"false"; "-" for null, objects and arrays.
std::string JsonValueToText(const JsonValue& v);
// Display text of a member: strings as they are, integers in full, doubles with six significant
// digits, "true"/"false"; empty for missing, null, objects and arrays.
std::string GetMemberText(const JsonValue& obj, const char* key);
// The same text of a member's value already found.
std::string MemberValueText(const JsonValue& v);
// As JsonValueToText for scalars, empty for null, compact JSON text for objects and arrays.
std::string JsonToText(const JsonValue& v);
