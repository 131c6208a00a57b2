#pragma once
// Plain text from the HTML fragments of forum posts, and the small text scanners it needs.
// Everything here is a linear scan: server text of any size is handled without recursion.
#include <string>
#include <string_view>

// Line breaks and paragraph ends become "\n", every other tag is dropped, six entities are decoded
// (&nbsp; &amp; &lt; &gt; &quot; &#183;, in that order), and runs of three or more newlines become two.
std::string HtmlToText(std::string html);

// Every occurrence of `from` replaced by `to`, left to right, never searching inserted text again.
// An empty `from` leaves the text unchanged.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// Finds the first "news,<forum code>,<post id>.html" in a forum link (letters compared without case):
// the forum code is one or more characters other than ",", the post id one or more decimal digits.
// Stores both into the outputs that are given; false when the link holds no such part.
bool ParseGubaPostUrl(std::string_view link, std::string* forumCode, std::string* postId);
