/*
 * Locates item arrays and reads loosely typed members in JSON replies whose layout differs from
 * one endpoint to the next. Every public locator is built on the private helpers Member,
 * ArrayMember and FirstObjectElement, which check the type before each access, so a mismatched
 * shape yields null instead of an assertion. FindItemArray widens FindDataListArray by looking
 * under several member names and by parsing JSON held in strings through ParseEmbeddedArray; the
 * parsed document is handed to the caller's `keep`. The scalar readers convert numbers, numeric
 * texts and words to values or display text, each with a fixed fallback.
 */
#include "core/json_readers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <limits>
#include <vector>

#include "core/client_text.h"
#include "core/text_util.h"

namespace {

const JsonValue* Member(const JsonValue& obj, const char* key) {
    // rapidjson asserts when FindMember is called on a non-object, so this guard lets callers pass
    // any value, including arrays and scalars.
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

const JsonValue* ArrayMember(const JsonValue& obj, const char* key) {
    const JsonValue* member = Member(obj, key);
    return member && member->IsArray() ? member : nullptr;
}

const JsonValue* FirstObjectElement(const JsonValue& v) {
    // The Empty check comes before v[0] because indexing an empty array is invalid.
    if (v.IsArray() && !v.Empty() && v[0].IsObject()) return &v[0];
    return nullptr;
}

// The object itself, or the first element of a non-empty array whose first element is an object.
const JsonValue* ObjectOrFirstElement(const JsonValue* v) {
    if (!v) return nullptr;
    if (v->IsObject()) return v;
    return FirstObjectElement(*v);
}

// The search order is fixed: the first name present wins, so a reply with both "data" and "rows"
// arrays yields "data".
constexpr const char* kItemArrayNames[] = {"data", "list", "items", "rows", "records", "result"};

// One step of the widest search: the member itself when it is an array, else the array in its text.
const JsonValue* ArrayOrEmbedded(const JsonValue& holder, const char* key, JsonDocumentPtr& keep) {
    const JsonValue* member = Member(holder, key);
    if (!member) return nullptr;
    if (member->IsArray()) return member;
    // A member that is neither an array nor a string ends in null, because ParseEmbeddedArray
    // rejects non-strings.
    return ParseEmbeddedArray(*member, keep);
}

}  // namespace

const JsonValue* GetDataArray(const ApiResponse& response) {
    if (!response.json) return nullptr;
    const JsonValue& root = *response.json;
    if (root.IsArray()) return &root;
    if (!root.IsObject()) return nullptr;
    // A "data" member that is present but not an array (an object, say) does not stop the search;
    // "list" is still tried.
    if (const JsonValue* data = ArrayMember(root, "data")) return data;
    return ArrayMember(root, "list");
}

const JsonValue* GetDataListArray(const ApiResponse& response) {
    if (!response.json) return nullptr;
    const JsonValue* data = Member(*response.json, "data");
    if (!data || !data->IsObject()) return nullptr;
    return ArrayMember(*data, "list");
}

const JsonValue* FindQuoteObject(const ApiResponse& response) {
    if (!response.json) return nullptr;
    const JsonValue& root = *response.json;
    if (root.IsArray()) return FirstObjectElement(root);
    if (!root.IsObject()) return nullptr;
    // Example: {"data":[],"p":3} gives null for the empty "data" array, finds no "result" or
    // "list", and then returns the root because it has "p".
    if (const JsonValue* found = ObjectOrFirstElement(Member(root, "data"))) return found;
    if (const JsonValue* found = ObjectOrFirstElement(Member(root, "result"))) return found;
    if (const JsonValue* list = Member(root, "list")) {
        if (const JsonValue* found = FirstObjectElement(*list)) return found;
    }
    for (const char* key : {"p", "pc", "o", "h"}) {
        if (root.HasMember(key)) return &root;
    }
    return nullptr;
}

const JsonValue* FindDataListArray(const JsonValue& v) {
    if (v.IsArray()) return &v;
    if (!v.IsObject()) return nullptr;
    if (const JsonValue* data = Member(v, "data")) {
        if (data->IsArray()) return data;
        if (data->IsObject()) {
            // Within the "data" object, an inner "data" array wins over a "list" array.
            if (const JsonValue* inner = ArrayMember(*data, "data")) return inner;
            if (const JsonValue* list = ArrayMember(*data, "list")) return list;
        }
    }
    return ArrayMember(v, "list");
}

const JsonValue* FindItemArray(const JsonValue& v, JsonDocumentPtr& keep) {
    // Example: {"data":{"rows":"{\"list\":[1]}"}} fails here because no data, data.data, data.list
    // or list array exists. The loop then reaches "rows", parses its text, and returns the inner
    // list with `keep` holding the new document.
    if (const JsonValue* found = FindDataListArray(v)) return found;
    if (!v.IsObject()) return nullptr;
    if (const JsonValue* data = Member(v, "data")) {
        if (data->IsObject()) {
            for (const char* name : kItemArrayNames) {
                if (const JsonValue* found = ArrayOrEmbedded(*data, name, keep)) return found;
            }
        } else if (const JsonValue* found = ParseEmbeddedArray(*data, keep)) {
            return found;
        }
    }
    for (const char* name : kItemArrayNames) {
        if (const JsonValue* found = ArrayOrEmbedded(v, name, keep)) return found;
    }
    return nullptr;
}

const JsonValue* ParseEmbeddedArray(const JsonValue& v, JsonDocumentPtr& keep) {
    if (!v.IsString()) return nullptr;
    // Parsed with the same nesting cap as every reply: the text is as untrusted as the body.
    auto doc = std::make_shared<rapidjson::Document>();
    // On a parse failure or a missing array, `keep` is left as it was, so a document an earlier
    // call stored there stays alive.
    if (!ParseJsonDocument(*doc, v.GetString(), v.GetStringLength())) return nullptr;
    const JsonValue* found = FindDataListArray(*doc);
    if (!found) return nullptr;
    // Moving the shared_ptr leaves the Document where it is, so `found`, which points into it,
    // stays valid for as long as `keep` holds it.
    keep = std::move(doc);
    return found;
}

const JsonValue* GetDataMember(const JsonValue& root) {
    const JsonValue* data = Member(root, "data");
    return data && data->IsObject() ? data : nullptr;
}

const JsonValue* GetDataItemsArray(const JsonValue& root) {
    const JsonValue* data = GetDataMember(root);
    return data ? ArrayMember(*data, "items") : nullptr;
}

const JsonValue* FindItemsArray(const JsonValue& root) {
    const JsonValue* data = Member(root, "data");
    if (!data) return nullptr;
    if (data->IsObject()) {
        if (const JsonValue* items = ArrayMember(*data, "items")) return items;
    }
    // An object "data" without an "items" array gives null here; the fallback to "data" applies
    // only when "data" is itself an array.
    return data->IsArray() ? data : nullptr;
}

double JsonToDouble(const JsonValue& v) {
    if (v.IsNumber()) return v.GetDouble();
    if (v.IsString()) {
        double value = 0;
        // Example: "12.5%" reads as 12.5; a text with no leading number leaves 0.
        if (ParseLeadingDouble(std::string_view(v.GetString(), v.GetStringLength()), value)) return value;
    }
    return 0;
}

std::string JsonStringValue(const JsonValue& v) {
    if (!v.IsString()) return {};
    return std::string(v.GetString());  // up to the first NUL
}

bool TryGetDoubleMember(const JsonValue& obj, const char* key, double* out) {
    const JsonValue* member = Member(obj, key);
    // A null `out` counts as a failed read, even when the member exists.
    if (!member || !out) return false;
    if (member->IsNumber()) {
        *out = member->GetDouble();
        return true;
    }
    if (member->IsString()) {
        double value = 0;
        if (!ParseLeadingDouble(std::string_view(member->GetString(), member->GetStringLength()), value)) {
            return false;
        }
        *out = value;
        return true;
    }
    return false;
}

int32_t GetIntMember(const JsonValue& obj, const char* key, int32_t fallback) {
    const JsonValue* member = Member(obj, key);
    if (!member) return fallback;
    // A JSON integer outside int32 is narrowed by the cast, whereas a numeric text out of range
    // falls back below. Doubles such as 3.7 are not Int64 and return `fallback`.
    if (member->IsInt64()) return static_cast<int32_t>(member->GetInt64());
    if (member->IsString()) {
        int64_t value = 0;
        if (!ParseLeadingInt64(std::string_view(member->GetString(), member->GetStringLength()), value)) {
            return fallback;
        }
        // Example: "3000000000" parses as int64 but exceeds INT32_MAX, so `fallback` is returned.
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
            return fallback;
        }
        return static_cast<int32_t>(value);
    }
    return fallback;
}

bool TryGetBoolMember(const JsonValue& obj, const char* key, bool* found) {
    bool foundLocal = false;
    // A null `found` is bound to a local, so the writes below always have a target.
    bool& isFound = found ? *found : foundLocal;
    isFound = false;
    const JsonValue* member = Member(obj, key);
    if (!member) return false;
    if (member->IsBool()) {
        isFound = true;
        return member->GetBool();
    }
    // IsInt accepts only integers that fit int32; larger integers and doubles fall through to
    // false with found false.
    if (member->IsInt()) {
        isFound = true;
        return member->GetInt() != 0;
    }
    if (member->IsString()) {
        // Example: " Yes " is trimmed and lower-cased to "yes" and reads as true. A text like "on"
        // matches neither list, so it reads as false with found false.
        std::string word = AsciiLower(TrimCopy(std::string(member->GetString(), member->GetStringLength())));
        if (word == "true" || word == "1" || word == "yes") {
            isFound = true;
            return true;
        }
        if (word == "false" || word == "0" || word == "no") {
            isFound = true;
            return false;
        }
    }
    return false;
}

std::string FormatPercentMember(const JsonValue& obj, const char* key) {
    const JsonValue* member = Member(obj, key);
    if (!member) return "-";
    std::string text = FormatFixedPrecision(*member, 2);
    // Either "-" or empty from the formatter means no usable number, so the "%" is added only to
    // real digits.
    if (text.empty() || text == "-") return "-";
    return text + "%";
}

std::string JsonValueToText(const JsonValue& v) {
    if (v.IsString()) {
        // An empty string shows as "-" here, but MemberValueText returns it empty.
        if (v.GetStringLength() == 0) return "-";
        return std::string(v.GetString(), v.GetStringLength());
    }
    if (v.IsNumber()) return FormatGeneral(v.GetDouble());
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    return "-";
}

std::string GetMemberText(const JsonValue& obj, const char* key) {
    const JsonValue* member = Member(obj, key);
    return member ? MemberValueText(*member) : std::string();
}

std::string MemberValueText(const JsonValue& v) {
    if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
    // Int64 is tested before Uint64, so values up to INT64_MAX print signed and only larger
    // unsigned values take the second branch; other numbers go through FormatGeneral.
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsUint64()) return std::to_string(v.GetUint64());
    if (v.IsNumber()) return FormatGeneral(v.GetDouble());
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    return {};
}

std::string JsonToText(const JsonValue& v) {
    if (v.IsNull()) return {};
    if (!v.IsObject() && !v.IsArray()) return JsonValueToText(v);

    // Written with an explicit stack rather than Value::Accept, so that no reply, however deeply
    // nested, can recurse a worker's stack away.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    struct Frame {
        const JsonValue* value;
        rapidjson::SizeType next;
    };
    std::vector<Frame> stack;
    auto emit = [&](const JsonValue& x) {
        switch (x.GetType()) {
        case rapidjson::kObjectType:
            writer.StartObject();
            stack.push_back({&x, 0});
            break;
        case rapidjson::kArrayType:
            writer.StartArray();
            stack.push_back({&x, 0});
            break;
        case rapidjson::kStringType:
            writer.String(x.GetString(), x.GetStringLength());
            break;
        case rapidjson::kNumberType:
            if (x.IsInt64()) {
                writer.Int64(x.GetInt64());
            } else if (x.IsUint64()) {
                writer.Uint64(x.GetUint64());
            } else {
                writer.Double(x.GetDouble());
            }
            break;
        case rapidjson::kTrueType:
        case rapidjson::kFalseType:
            writer.Bool(x.GetBool());
            break;
        case rapidjson::kNullType:
            writer.Null();
            break;
        }
    };
    // Each scalar is written inside emit. An object or array writes its opening token and pushes a
    // frame, and the loop then feeds it one child per pass until the End token pops it.
    emit(v);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const JsonValue& holder = *frame.value;
        if (holder.IsObject()) {
            if (frame.next < holder.MemberCount()) {
                // Members are written in document order, with MemberBegin advanced by the frame's
                // index.
                const auto& member = *(holder.MemberBegin() + frame.next);
                ++frame.next;  // before emit: pushing may move the frame
                writer.Key(member.name.GetString(), member.name.GetStringLength());
                emit(member.value);
            } else {
                writer.EndObject();
                stack.pop_back();
            }
        } else {
            if (frame.next < holder.Size()) {
                const JsonValue& element = holder[frame.next];
                ++frame.next;
                emit(element);
            } else {
                writer.EndArray();
                stack.pop_back();
            }
        }
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}
