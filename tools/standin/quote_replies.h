#pragma once
// Real-time quotes of instruments without fixtures of their own. The quote texts (Tencent A-share, Sina
// Hong Kong), the batch quotes of the watch view, the order book, the key metrics and the real-time
// quotes of funds, Beijing and STAR stocks and indexes are kept as fixtures for a few codes only. Every
// other code is answered here, in the fixture's format, with the instrument's name from the stand-in's
// lists and one set of figures that all those roads share:
//   - a code some quote fixture answers keeps that fixture's price, previous close and day range;
//   - a stock or an index otherwise takes its last day bar (close, open, high, low, volume, amount) and
//     the close of the bar before as the previous close, as the stand-in answers its day bars;
//   - a fund or a Hong Kong stock, which have no day-bar road, takes figures drawn from its code.
// The same code always gets the same figures.
#include <memory>
#include <optional>
#include <string>

#include "standin/generated_replies.h"
#include "support/loopback_server.h"

class StandinServer;

class QuoteReplies {
public:
    QuoteReplies(std::string fixturesDir, std::shared_ptr<const GeneratedStockReplies> generated);

    // The price a quote fixture gives the stock (key metrics, batch row, real-time quote or quote text),
    // when one does: its bars follow it.
    static std::optional<double> FixturePrice(const std::string& fixturesDir, const std::string& digits);

    // A GET of the api family's per-code quote roads (order book, key metrics, fund, Beijing, STAR and
    // index real-time quotes) that no fixture answered; nothing for any other path.
    std::optional<ScriptedReply> Answer(const RecordedRequest& request) const;
    // The Tencent text "/q=sh600036" of the tencent_quote family, GBK like its fixtures.
    std::optional<ScriptedReply> TencentText(const RecordedRequest& request) const;
    // The Sina Hong Kong text "/?list=rt_hk03690" of the sina_quote family, GBK like its fixtures.
    std::optional<ScriptedReply> SinaHongKongText(const RecordedRequest& request) const;
    // The public batch "GET /hsrl/ssjy_more?stock_codes=a,b" and the signed-in batch "POST /api/quote"
    // ({"codes":[...]}): one row per asked code in the asked order, the fixture's row where it has one.
    // Nothing when the request asks no code (the fixture answers it).
    std::optional<ScriptedReply> PublicBatch(const RecordedRequest& request) const;
    std::optional<ScriptedReply> SignedBatch(const RecordedRequest& request) const;

private:
    struct Impl;
    std::shared_ptr<const Impl> impl;
};

// Installs the text families' and the batch roads' handlers on the server; the api family's catch-all
// handler asks the returned object's Answer for what its fixtures do not answer.
std::shared_ptr<const QuoteReplies> InstallQuoteReplies(StandinServer& server,
                                                        std::shared_ptr<const GeneratedStockReplies> generated);
