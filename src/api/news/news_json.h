#pragma once
// Small member lookups shared by the news reply readers (internal to this folder).
#include <string>

#include <rapidjson/document.h>

namespace news_json {

// The member `key` of an object, or null (also when `obj` is no object).
inline const rapidjson::Value* Member(const rapidjson::Value& obj, const char* key) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

inline const rapidjson::Value* ObjectMember(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = Member(obj, key);
    return v && v->IsObject() ? v : nullptr;
}

inline const rapidjson::Value* ArrayMember(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = Member(obj, key);
    return v && v->IsArray() ? v : nullptr;
}

inline std::string Text(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

// True when the member exists as a JSON string (an empty string counts); stores it.
inline bool StringMember(const rapidjson::Value& obj, const char* key, std::string& out) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v || !v->IsString()) return false;
    out = Text(*v);
    return true;
}

// The member's string, or empty for a missing member or any other type.
inline std::string StringOrEmpty(const rapidjson::Value& obj, const char* key) {
    std::string out;
    StringMember(obj, key, out);
    return out;
}

// The first of the keys present as a string fills `out`, even when that string is empty.
template <size_t N>
bool FirstStringMember(const rapidjson::Value& obj, const char* const (&keys)[N], std::string& out) {
    for (const char* key : keys)
        if (StringMember(obj, key, out)) return true;
    return false;
}

}  // namespace news_json
