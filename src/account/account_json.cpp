/*
 * Builds the JSON request bodies of the account endpoints and reads the login and forgot-password
 * replies with RapidJSON. JsonTextObject writes flat string objects for requests,
 * ReshapeLoginReply edits a parsed login document in place, and FindResetToken pulls the token out
 * of a forgot-password reply. The functions share no state.
 */
#include "account/account_json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

std::string JsonTextObject(std::initializer_list<std::pair<const char*, std::string>> members) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : members) {
        writer.Key(key);
        // The length is passed so that embedded NUL bytes are written instead of ending the
        // string.
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    // GetSize gives the byte length, so the copy keeps any NUL bytes.
    return std::string(buffer.GetString(), buffer.GetSize());
}

void ReshapeLoginReply(rapidjson::Document& doc) {
    if (!doc.IsObject()) return;
    auto data = doc.FindMember("data");
    if (data == doc.MemberEnd() || !data->value.IsObject()) return;
    auto& alloc = doc.GetAllocator();
    const rapidjson::Value& d = data->value;

    // Copies are made before anything is appended: appending may move the root's members, and "data"
    // with them.
    rapidjson::Value token, expires, id, user;
    // Each member is taken only when it has the expected type and the root lacks the target name,
    // so a reply already in the flat shape stays as it is. Example: a root with its own "token"
    // keeps it even when data.token is set.
    if (auto m = d.FindMember("token"); m != d.MemberEnd() && m->value.IsString() && !doc.HasMember("token"))
        token.CopyFrom(m->value, alloc);
    if (auto m = d.FindMember("tokenExpiresAt");
        m != d.MemberEnd() && m->value.IsString() && !doc.HasMember("token_expires_at"))
        expires.CopyFrom(m->value, alloc);
    if (auto u = d.FindMember("user"); u != d.MemberEnd() && u->value.IsObject()) {
        // id is copied only when IsInt holds, so a string id or a number beyond 32 signed bits is
        // left out.
        if (auto m = u->value.FindMember("id"); m != u->value.MemberEnd() && m->value.IsInt() && !doc.HasMember("id"))
            id.SetInt(m->value.GetInt());
        if (!doc.HasMember("user")) user.CopyFrom(u->value, alloc);
    }

    // Values a skipped copy left null fail these type tests and are not added; AddMember moves
    // each value, leaving the local null.
    if (token.IsString()) doc.AddMember("token", token, alloc);
    if (expires.IsString()) doc.AddMember("token_expires_at", expires, alloc);
    if (id.IsInt()) doc.AddMember("id", id, alloc);
    if (user.IsObject()) doc.AddMember("user", user, alloc);
}

namespace {
// Fails on a missing or non-string member and then leaves `out` unchanged.
bool StringMember(const rapidjson::Value& obj, const char* key, std::string& out) {
    auto m = obj.FindMember(key);
    if (m == obj.MemberEnd() || !m->value.IsString()) return false;
    out.assign(m->value.GetString(), m->value.GetStringLength());
    return true;
}
}  // namespace

std::string FindResetToken(const rapidjson::Value& root) {
    std::string token;
    if (!root.IsObject()) return token;
    auto data = root.FindMember("data");
    if (data != root.MemberEnd() && data->value.IsObject()) {
        for (const char* key : {"resetToken", "reset_token", "token"})
            if (StringMember(data->value, key, token)) break;
    } else if (data != root.MemberEnd() && data->value.IsString()) {
        token.assign(data->value.GetString(), data->value.GetStringLength());
    }
    for (const char* key : {"resetToken", "reset_token", "token"}) {
        if (!token.empty()) break;
        StringMember(root, key, token);
    }
    return token;
}
