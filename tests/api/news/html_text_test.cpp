// HTML cleaning of forum post bodies and the forum link rule.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>
#include <string>

#include "api/news/html_text.h"
#include "support/time_budget.h"

namespace {

// One table row: the gtest name suffix, the raw post body, and the exact text HtmlToText must
// return for it.
struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

class HtmlToTextCases : public ::testing::TestWithParam<TextCase> {};

// Compares whole strings, so any trimming of edges or a dropped trailing newline fails a row; the
// EdgesKept and Paragraphs rows depend on this.
TEST_P(HtmlToTextCases, GivesThePlainText) { EXPECT_EQ(HtmlToText(GetParam().input), GetParam().expected); }

// The rows pin the order of steps. Line breaks and paragraph ends become newlines first, then any
// other "<...>" with at least one character inside is dropped, then six entities are decoded, then
// runs of newlines collapse. So an encoded tag survives as text, and "<br class=...>" is removed
// instead of becoming a newline.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlToTextCases,
    ::testing::Values(
        TextCase{"LineBreakForms", "a<br>b<BR/>c<br />d", "a\nb\nc\nd"},
        TextCase{"LineBreakBlanksBeforeSlash", "a<bR \t\r\n/>b", "a\nb"},
        TextCase{"Paragraphs", "<p>One</p><p>Two</p>", "One\nTwo\n"},
        TextCase{"ParagraphEndWithBlanks", "x</P \n>y", "x\ny"},
        TextCase{"LineBreakWithAttributeIsPlainTag", "a<br class=\"x\">b", "ab"},
        TextCase{"TagAcrossLines", "see <a\nhref=\"http://x/\">link</a> here", "see link here"},
        TextCase{"OpenAngleWithoutClose", "a < b and <c", "a < b and <c"},
        TextCase{"EmptyAngles", "a<>b", "a<>b"},
        TextCase{"AngleInsideTagStartsAtFirst", "x<<b>y", "xy"},
        TextCase{"EncodedTagSurvives", "&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
        TextCase{"AmpDecodedBeforeLt", "&amp;lt;", "<"},
        TextCase{"NbspDecodedBeforeAmp", "&amp;nbsp;", "&nbsp;"},
        TextCase{"AllSixEntities", "&nbsp;&amp;&lt;&gt;&quot;&#183;", " &<>\"\xC2\xB7"},
        TextCase{"OtherEntitiesStay", "&copy;&#39;&apos;", "&copy;&#39;&apos;"},
        TextCase{"FourNewlinesBecomeTwo", "x\n\n\n\ny", "x\n\ny"},
        TextCase{"TwoNewlinesStay", "x\n\ny", "x\n\ny"},
        TextCase{"CarriageReturnsBreakTheRun", "x\r\n\r\n\r\ny", "x\r\n\r\n\r\ny"},
        TextCase{"BreaksMakeARunToo", "a<br><br><br><br>b", "a\n\nb"},
        TextCase{"EdgesKept", "  \n a \n  ", "  \n a \n  "},
        TextCase{"Empty", "", ""},
        TextCase{"BodyOfAPost", "a<br>b&amp;c", "a\nb&c"}),
    [](const auto& info) { return std::string(info.param.name); });

// Traced: in "aaa" the first "aa" becomes "b" and the lone third "a" stays, giving "ba". The "bb"
// put in for "b" is not searched again, so the call ends instead of growing. An empty pattern, or
// one longer than the text, leaves the text as it is.
TEST(ReplaceAll, LeftToRightWithoutRescanning) {
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("ab", "b", "bb"), "abb");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("xax", "x", ""), "a");
    EXPECT_EQ(ReplaceAll("short", "longer than text", "y"), "short");
}

// The cleaning as the regular-expression steps define it, usable as a reference on short texts only.
std::string ReferenceHtmlToText(const std::string& s) {
    using std::regex;
    // Case-insensitive, and \s* takes tabs, CR and LF before the optional slash; an attribute
    // breaks the match, so such a tag falls through to the generic strip.
    std::string t = std::regex_replace(s, regex("<br\\s*/?>", regex::ECMAScript | regex::icase), "\n");
    t = std::regex_replace(t, regex("</p\\s*>", regex::ECMAScript | regex::icase), "\n");
    // [^>]+ needs at least one character and may span newlines. It starts at the leftmost '<', so
    // "x<<b>y" loses "<<b>" whole, while "<>" and a '<' with no later '>' stay.
    t = std::regex_replace(t, regex("<[^>]+>", regex::ECMAScript), "");
    // Each entity is a separate pass over the whole text, in this order. So "&amp;lt;" becomes
    // "&lt;" and then "<", but "&amp;nbsp;" stops at "&nbsp;" because the nbsp pass already ran.
    // "&#183;" becomes the two UTF-8 bytes of code point 183.
    for (auto [from, to] : {std::pair<const char*, const char*>{"&nbsp;", " "},
                            {"&amp;", "&"},
                            {"&lt;", "<"},
                            {"&gt;", ">"},
                            {"&quot;", "\""},
                            {"&#183;", "\xC2\xB7"}})
        t = ReplaceAll(t, from, to);
    // Collapse runs last, so newlines made from tags count toward a run; a '\r' between newlines
    // breaks the run.
    return std::regex_replace(t, regex("\n{3,}", regex::ECMAScript), "\n\n");
}

// The reference matcher is slow under the sanitizers; fewer rounds there keep the test in its time limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kOracleRounds = 3000;
#else
constexpr int kOracleRounds = 20000;
#endif

// Differential check: each generated fragment must give byte-identical output from both versions,
// and on a mismatch ASSERT prints the input and stops the loop.
TEST(HtmlToText, AgreesWithTheRegularExpressionStepsOnGeneratedFragments) {
    // Partial tags and entity names are single tokens, so random joins often build or nearly build
    // "<br", "</p" and the entities, which single characters would rarely reach.
    const std::string alphabet[] = {"<", ">", "b", "r", "B", "R", "/", "p", "P", " ", "\t", "\n", "\r", "x",
                                    "&", ";", "amp", "lt", "gt", "nbsp", "quot", "#183", "<br", "</p", "&amp;"};
    // A fixed seed makes every run generate the same inputs, so a failure reproduces.
    std::mt19937 rng(20240101);
    std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 1);
    // Zero to 30 tokens per input, so the empty string is among the cases.
    std::uniform_int_distribution<int> length(0, 30);
    for (int round = 0; round < kOracleRounds; ++round) {
        std::string s;
        for (int n = length(rng); n > 0; --n) s += alphabet[pick(rng)];
        ASSERT_EQ(HtmlToText(s), ReferenceHtmlToText(s)) << "input: " << s;
    }
}

TEST(HtmlToText, HostileBodyIsCleanedInBoundedTime) {
    // 5 MB: a 1 MB tag, a 1 MB run of newlines, 2 MB of ordinary markup, and a 1 MB unclosed "<br" run.
    std::string markup;
    while (markup.size() < (2u << 20)) markup += "<p>text&amp;more</p><br/>";
    // Traced: "<a" plus the run of 'x' up to '>' goes away, leaving "headmid". The newline run
    // collapses to two. Each markup unit "<p>text&amp;more</p><br/>" yields "text&more\n\n".
    std::string body = "head<a " + std::string(1 << 20, 'x') + ">mid" + std::string(1 << 20, '\n') + "tail" +
                       markup + "<br" + std::string(1 << 20, ' ');
    auto start = std::chrono::steady_clock::now();
    std::string text = HtmlToText(body);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The 5-second limit is passed through TestBudget rather than compared raw.
    EXPECT_LT(elapsed, TestBudget(std::chrono::seconds(5)));
    // 7 + 2 + 4 + 9 + 2 + 9 = 33: "headmid", the collapsed newlines, "tail", the first unit, and
    // the start of the second.
    EXPECT_EQ(text.substr(0, 33), "headmid\n\ntailtext&more\n\ntext&more");
    // Nothing after the last "<" closes it, so the "<br" and its blanks stay as they are.
    ASSERT_GT(text.size(), (1u << 20) + 3);
    EXPECT_EQ(text.substr(text.size() - (1u << 20) - 3), "<br" + std::string(1 << 20, ' '));
    EXPECT_EQ(text.find("<p>"), std::string::npos);
}

// "<x<br  <p" puts many '<' inside one would-be tag. With a final '>', everything from "<t" on is
// one tag. Without it nothing is removed, so the output starts "a<t<x". Both calls share one
// budget, which fails if each '<' restarts a scan to the end of the text.
TEST(HtmlToText, ManyOpenAnglesInsideOneTagStayLinear) {
    std::string inner;
    while (inner.size() < (1u << 20)) inner += "<x<br  <p";
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HtmlToText("a<t" + inner + ">b"), "ab");
    EXPECT_EQ(HtmlToText("a<t" + inner + "b").substr(0, 5), "a<t<x");
    EXPECT_LT(std::chrono::steady_clock::now() - start, TestBudget(std::chrono::seconds(2)));
}

// One forum link case: whether ParseGubaPostUrl accepts it and, if so, the code and id it must
// write out.
struct LinkCase {
    const char* name;
    std::string link;
    bool matches;
    std::string code;
    std::string id;
};

class GubaLinkCases : public ::testing::TestWithParam<LinkCase> {};

TEST_P(GubaLinkCases, FindsForumCodeAndPostId) {
    const LinkCase& c = GetParam();
    // Sentinel values show that a rejected link leaves both outputs untouched.
    std::string code = "unchanged", id = "unchanged";
    EXPECT_EQ(ParseGubaPostUrl(c.link, &code, &id), c.matches);
    if (c.matches) {
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(id, c.id);
    } else {
        EXPECT_EQ(code, "unchanged");
        EXPECT_EQ(id, "unchanged");
    }
}

// Traced rule: "news,", then a code of one or more non-comma characters, a comma, digits, and
// ".html", case-insensitive and found anywhere. "news,news,abc,12.html" first tries code "news",
// fails on "abc", then matches from the second "news,". The first match wins, and text after
// ".html" is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, GubaLinkCases,
    ::testing::Values(
        LinkCase{"Ordinary", "http://guba.example/news,600519,1234567.html", true, "600519", "1234567"},
        LinkCase{"AnyCase", "x/NEWS,abc,12.HTML", true, "abc", "12"},
        LinkCase{"EmptyCode", "news,,12.html", false, "", ""},
        LinkCase{"IdWithLetter", "news,abc,x12.html", false, "", ""},
        LinkCase{"ShortSuffix", "news,abc,12.htm", false, "", ""},
        LinkCase{"FirstOfTwo", "news,a,1.html?next=news,b,2.html", true, "a", "1"},
        LinkCase{"LaterStartAfterFailure", "news,news,abc,12.html", true, "abc", "12"},
        LinkCase{"CodeWithSlash", "news,a/b c,7.html", true, "a/b c", "7"},
        LinkCase{"QueryAfterSuffix", "news,zssh600000,99.html#top", true, "zssh600000", "99"},
        LinkCase{"Empty", "", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The regular expression is the specification: the accept verdict and both captures must equal
// regex_search's on each generated link.
TEST(ParseGubaPostUrl, AgreesWithTheRuleOnGeneratedLinks) {
    const std::regex rule("news,([^,]+),([0-9]+)\\.html", std::regex::ECMAScript | std::regex::icase);
    const std::string alphabet[] = {"news,", "NeWs,", ",", "1", "23", ".html", ".HTM", "l", "a", "/", "n"};
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 4000; ++round) {
        std::string link;
        for (int n = length(rng); n > 0; --n) link += alphabet[pick(rng)];
        std::smatch m;
        bool expected = std::regex_search(link, m, rule);
        std::string code, id;
        ASSERT_EQ(ParseGubaPostUrl(link, &code, &id), expected) << link;
        if (expected) {
            EXPECT_EQ(code, m[1].str()) << link;
            EXPECT_EQ(id, m[2].str()) << link;
        }
    }
}

TEST(ParseGubaPostUrl, HugeLinksAreScannedInBoundedTime) {
    auto start = std::chrono::steady_clock::now();
    // A 100 KiB code must come back whole.
    std::string longCode = "news," + std::string(100 * 1024, 'c') + ",42.html";
    std::string code, id;
    EXPECT_TRUE(ParseGubaPostUrl(longCode, &code, &id));
    EXPECT_EQ(code.size(), 100u * 1024);
    EXPECT_EQ(id, "42");
    std::string repeated;
    while (repeated.size() < 100 * 1024) repeated += "news,x,1.htm";
    // Null output pointers are accepted when only the verdict is wanted; the next call mixes a
    // null code with a real id.
    EXPECT_FALSE(ParseGubaPostUrl(repeated, nullptr, nullptr));
    std::string digits = "news,a," + std::string(100 * 1024, '7') + ".html";
    EXPECT_TRUE(ParseGubaPostUrl(digits, nullptr, &id));
    EXPECT_EQ(id.size(), 100u * 1024);
    EXPECT_LT(std::chrono::steady_clock::now() - start, TestBudget(std::chrono::seconds(2)));
}

}  // namespace
