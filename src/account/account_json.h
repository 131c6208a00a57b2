#pragma once
// Request bodies and reply shapes of the account endpoints. Pure functions, safe on any thread.
#include <initializer_list>
#include <string>
#include <utility>

#include <rapidjson/document.h>

// One compact JSON object of text members in the given order, written by RapidJSON's writer: quotation
// marks, reverse solidus and control characters are escaped, every other byte (UTF-8 included) passes
// unchanged.
std::string JsonTextObject(std::initializer_list<std::pair<const char*, std::string>> members);

// Copies what the login result handling reads up to the root of the login reply, appended in this
// order and only where the root lacks the member: "token" (data.token, a string), "token_expires_at"
// (data.tokenExpiresAt, a string), "id" (data.user.id, an integer within 32 signed bits) and "user"
// (a deep copy of data.user, an object). Nothing happens unless the root and its "data" are objects.
void ReshapeLoginReply(rapidjson::Document& doc);

// The reset token of a forgot-password reply root: the first string among data.resetToken,
// data.reset_token, data.token when "data" is an object (the first present string ends that search,
// even when empty); "data" itself when it is a string; then, while still empty, the root's own
// "resetToken", "reset_token", "token" strings. Empty when none is found.
std::string FindResetToken(const rapidjson::Value& root);
