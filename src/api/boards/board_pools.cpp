// Limit and strength pools and the new-stock calendar: one spoken line per stock.
#include <string>
#include <utility>
#include <vector>

#include "api/boards/board_parsers.h"
#include "core/client_text.h"
#include "core/json_readers.h"

namespace {

// One field of a pool line: its label, its key, and how the value is shown.
struct PoolField {
    // Each label already carries its leading space (except the first field's), so concatenating
    // label and value for every field yields one space-separated line, e.g. "名称:<mc> 代码:<dm>
    // 价格:<p>".
    const char* label;
    const char* key;
    int decimals;         // -1: shown as text; else a number with that many decimals
    bool percent = false; // "%" follows the value
};

// A function-local static gives MemberOrNull a null value it can return by reference; a temporary
// would dangle once the call returned.
const rapidjson::Value& NullValue() {
    static const rapidjson::Value null;
    return null;
}

// A missing key reads as null, so it shows as "-" either way.
const rapidjson::Value& MemberOrNull(const rapidjson::Value& item, const char* key) {
    // A non-object item reads every key as null, so a formatter called directly on a number or
    // array still produces a full line of labels.
    if (!item.IsObject()) return NullValue();
    auto it = item.FindMember(key);
    return it == item.MemberEnd() ? NullValue() : it->value;
}

// N is deduced from the table, so each constant field array passes by reference with its length
// known and no count argument to keep in sync.
template <size_t N>
std::string FormatFields(const rapidjson::Value& item, const PoolField (&fields)[N]) {
    std::string line;
    // Fields are written in table order, so reordering a table reorders the spoken line.
    for (const PoolField& f : fields) {
        const rapidjson::Value& v = MemberOrNull(item, f.key);
        line += f.label;
        // Text fields go through JsonValueToText; numeric fields are formatted with the table's
        // decimal count, e.g. 0 for counts such as 连板数 and 2 for prices and amounts.
        line += f.decimals < 0 ? JsonValueToText(v) : FormatFixedPrecision(v, f.decimals);
        // The percent sign is added unconditionally whenever the field is flagged, whatever the
        // value turned out to be.
        if (f.percent) line += '%';
    }
    return line;
}

// Fifteen fields for the limit-up pool; "zf" is labelled 涨幅 here.
constexpr PoolField kLimitUpFields[] = {
    {"名称:", "mc", -1},          {" 代码:", "dm", -1},         {" 价格:", "p", 2},
    {" 涨幅:", "zf", 2, true},    {" 成交额:", "cje", 2},       {" 流通市值:", "lt", 2},
    {" 总市值:", "zsz", 2},       {" 换手率:", "hs", 2, true},  {" 连板数:", "lbc", 0},
    {" 首次封板时间:", "fbt", -1}, {" 最后封板时间:", "lbt", -1}, {" 封板资金:", "zj", 2},
    {" 炸板次数:", "zbc", 0},     {" 涨停统计:", "tj", -1},     {" 所属行业:", "hy", -1},
};

// The same "zf" key is read here but labelled 跌幅, and "lbc" is labelled 连续跌停次数.
constexpr PoolField kLimitDownFields[] = {
    {"名称:", "mc", -1},           {" 代码:", "dm", -1},          {" 价格:", "p", 2},
    {" 跌幅:", "zf", 2, true},     {" 成交额:", "cje", 2},        {" 流通市值:", "lt", 2},
    {" 总市值:", "zsz", 2},        {" 动态市盈率:", "pe", 2},     {" 换手率:", "hs", 2, true},
    {" 连续跌停次数:", "lbc", 0},  {" 最后封板时间:", "lbt", -1}, {" 封单资金:", "zj", 2},
    {" 板上成交额:", "fba", 2},    {" 开板次数:", "zbc", 0},
};

// Thirteen fields; "zs" and "hs" are both shown as percentages.
constexpr PoolField kBrokenLimitFields[] = {
    {"名称:", "mc", -1},        {" 代码:", "dm", -1},          {" 价格:", "p", 2},
    {" 涨停价:", "ztp", 2},     {" 涨跌幅:", "zf", 2, true},   {" 成交额:", "cje", 2},
    {" 流通市值:", "lt", 2},    {" 总市值:", "zsz", 2},        {" 涨速:", "zs", 2, true},
    {" 转手率:", "hs", 2, true}, {" 涨停统计:", "tj", -1},      {" 首次封板时间:", "fbt", -1},
    {" 炸板次数:", "zbc", 0},
};

// "nh" is shown with 0 decimals, as a number rather than text.
constexpr PoolField kStrongStockFields[] = {
    {"名称:", "mc", -1},       {" 代码:", "dm", -1},        {" 价格:", "p", 2},
    {" 涨停价:", "ztp", 2},    {" 涨幅:", "zf", 2, true},   {" 成交额:", "cje", 2},
    {" 流通市值:", "lt", 2},   {" 总市值:", "zsz", 2},      {" 涨速:", "zs", 2, true},
    {" 是否新高:", "nh", 0},   {" 量比:", "lb", 2},         {" 换手率:", "hs", 2, true},
    {" 涨停统计:", "tj", -1},
};

// Dates "od" and "ipod" are shown as text, as they arrive.
constexpr PoolField kSubNewFields[] = {
    {"名称:", "mc", -1},        {" 代码:", "dm", -1},         {" 价格:", "p", 2},
    {" 涨停价:", "ztp", 2},     {" 涨跌幅:", "zf", 2, true},  {" 成交额:", "cje", 2},
    {" 流通市值:", "lt", 2},    {" 总市值:", "zsz", 2},       {" 是否新高:", "nh", 0},
    {" 转手率:", "hs", 2, true}, {" 涨停统计:", "tj", -1},     {" 开板几日:", "kb", 0},
    {" 开板日期:", "od", -1},   {" 上市日期:", "ipod", -1},
};

// The new-stock calendar uses its own key set (zqdm, sgrq and so on), with 21 fields, the most of
// any table.
constexpr PoolField kNewStockFields[] = {
    {"股票代码:", "zqdm", -1},        {" 股票简称:", "zqjc", -1},  {" 申购代码:", "sgdm", -1},
    {" 发行总数:", "fxsl", 0},        {" 网上发行:", "swfxsl", 0}, {" 申购上限:", "sgsx", 0},
    {" 顶格申购需配市值:", "dgsz", 0}, {" 申购日期:", "sgrq", -1},  {" 发行价格:", "fxjg", 2},
    {" 最新价:", "zxj", 2},           {" 首日收盘价:", "srspj", 2}, {" 中签号公布日:", "zqgbrq", -1},
    {" 中签缴款日:", "zqjkrq", -1},    {" 上市日期:", "ssrq", -1},  {" 发行市盈率:", "syl", 2},
    {" 行业市盈率:", "hysyl", 2},      {" 中签率:", "wszql", 2},    {" 连续一字板数量:", "yzbsl", 0},
    {" 涨幅:", "zf", 2, true},        {" 每中一签获利:", "yqhl", 0}, {" 主营业务:", "zyyw", -1},
};

// The item array of a pool reply (root array, "data" or "list"); an array is read whatever the code
// says. `limit` above 0 caps the number of lines.
void ParseLines(const ApiResponse& response, std::string (*format)(const rapidjson::Value&), int limit,
                const BoardLinesCallback& callback) {
    // A null result means none of the accepted array places held an array; the response message is
    // preferred as the error, with kInvalidResponse when it is empty.
    const rapidjson::Value* items = GetDataArray(response);
    if (!items) {
        callback({}, response.message.empty() ? std::string(kInvalidResponse) : response.message);
        return;
    }
    // An error code with an empty array is the service's failure, not an empty list.
    if (items->Empty()) {
        if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
            callback({}, failure);
            return;
        }
    }
    std::vector<std::string> lines;
    // Reserves min(limit, size) when capped, e.g. limit 5 with 40 items reserves 5; limit 0
    // reserves 40.
    lines.reserve(limit > 0 && static_cast<size_t>(limit) < items->Size() ? static_cast<size_t>(limit)
                                                                          : items->Size());
    for (const auto& element : items->GetArray()) {
        // Non-object elements are skipped and do not count toward the limit.
        if (!element.IsObject()) continue;
        lines.push_back(format(element));
        // With limit 3 and items [obj, 7, obj, obj, obj], lines come from elements 0, 2 and 3,
        // then the loop stops.
        if (limit > 0 && lines.size() >= static_cast<size_t>(limit)) break;
    }
    // An empty error string marks success; an empty vector with an empty error is a genuinely
    // empty list.
    callback(lines, std::string());
}

}  // namespace

// The date is appended as given, so a date "d" yields "hslt/ztgc/d"; these paths carry no leading
// slash.
std::string LimitUpPoolPath(const std::string& date) { return "hslt/ztgc/" + date; }
std::string LimitDownPoolPath(const std::string& date) { return "hslt/dtgc/" + date; }
std::string BrokenLimitPoolPath(const std::string& date) { return "hslt/zbgc/" + date; }
std::string StrongStockPoolPath(const std::string& date) { return "hslt/qsgc/" + date; }
std::string SubNewStockPoolPath(const std::string& date) { return "hslt/cxgc/" + date; }

// The formatters are exposed so a single pool item can be turned into its spoken line outside
// ParseLines.
std::string FormatLimitUpPoolLine(const rapidjson::Value& item) { return FormatFields(item, kLimitUpFields); }
std::string FormatLimitDownPoolLine(const rapidjson::Value& item) { return FormatFields(item, kLimitDownFields); }
std::string FormatBrokenLimitPoolLine(const rapidjson::Value& item) {
    return FormatFields(item, kBrokenLimitFields);
}
std::string FormatStrongStockPoolLine(const rapidjson::Value& item) {
    return FormatFields(item, kStrongStockFields);
}
std::string FormatSubNewStockPoolLine(const rapidjson::Value& item) { return FormatFields(item, kSubNewFields); }
std::string FormatNewStockLine(const rapidjson::Value& item) { return FormatFields(item, kNewStockFields); }

// The pools pass limit 0, so every object item becomes a line.
void ParseLimitUpPool(const ApiResponse& response, const BoardLinesCallback& callback) {
    ParseLines(response, FormatLimitUpPoolLine, 0, callback);
}
void ParseLimitDownPool(const ApiResponse& response, const BoardLinesCallback& callback) {
    ParseLines(response, FormatLimitDownPoolLine, 0, callback);
}
void ParseBrokenLimitPool(const ApiResponse& response, const BoardLinesCallback& callback) {
    ParseLines(response, FormatBrokenLimitPoolLine, 0, callback);
}
void ParseStrongStockPool(const ApiResponse& response, const BoardLinesCallback& callback) {
    ParseLines(response, FormatStrongStockPoolLine, 0, callback);
}
void ParseSubNewStockPool(const ApiResponse& response, const BoardLinesCallback& callback) {
    ParseLines(response, FormatSubNewStockPoolLine, 0, callback);
}
// The caller's limit passes through; 0 or a negative value means no cap.
void ParseNewStockList(const ApiResponse& response, int limit, const BoardLinesCallback& callback) {
    ParseLines(response, FormatNewStockLine, limit, callback);
}

// ---------------------------------------------------------------------------------------------
// ApiClient members (the date is sent as the caller wrote it)

void ApiClient::FetchLimitUpPool(const std::string& date, BoardLinesCallback callback) {
    // The callback is moved into the reply handler, so it is only invoked when FetchJson delivers
    // the response.
    FetchJson(StockApiUrl(LimitUpPoolPath(date)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseLimitUpPool(r, callback); });
}

void ApiClient::FetchLimitDownPool(const std::string& date, BoardLinesCallback callback) {
    FetchJson(StockApiUrl(LimitDownPoolPath(date)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseLimitDownPool(r, callback); });
}

void ApiClient::FetchBrokenLimitPool(const std::string& date, BoardLinesCallback callback) {
    FetchJson(StockApiUrl(BrokenLimitPoolPath(date)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseBrokenLimitPool(r, callback); });
}

void ApiClient::FetchStrongStockPool(const std::string& date, BoardLinesCallback callback) {
    FetchJson(StockApiUrl(StrongStockPoolPath(date)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseStrongStockPool(r, callback); });
}

void ApiClient::FetchSubNewStockPool(const std::string& date, BoardLinesCallback callback) {
    FetchJson(StockApiUrl(SubNewStockPoolPath(date)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseSubNewStockPool(r, callback); });
}

void ApiClient::FetchNewStockList(int limit, BoardLinesCallback callback) {
    // limit is captured by value next to the moved callback, so the cap applies when the reply
    // arrives.
    FetchJson(StockApiUrl("hslt/new"), [callback = std::move(callback), limit](const ApiResponse& r) {
        ParseNewStockList(r, limit, callback);
    });
}
