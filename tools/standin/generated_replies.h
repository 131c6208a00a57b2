#pragma once
// Replies for instruments that have no fixture of their own. The stand-in keeps a full set of per-stock
// fixtures (company data pages, statements, bars and indicators, capital flow, trades, news,
// announcements, research reports, the forum and the instrument's static data) for 600000 only, and bar
// histories for the index 000001.SH. A request of those families for another instrument is answered from
// that fixture, rewritten for the instrument: its name and code in the texts, its market in its
// announcements, its prices and amounts scaled by factors drawn from its code. Its boards (sector list and
// company profile) are those of its own sector fixture, or else its exchange's board. The reply has the
// fixture's format and the same code always gets the same figures.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "standin/instrument_names.h"
#include "support/loopback_server.h"

class GeneratedStockReplies {
public:
    // The price a quote fixture gives a stock, when one does.
    using QuotedPrice = std::function<std::optional<double>(const std::string& digits)>;

    // Reads the instrument names from the code-list fixtures of the api family. A stock whose quote a
    // fixture gives has its bars, indicators, trades and static data scaled to end at that price, so that
    // its charts agree with its quote.
    explicit GeneratedStockReplies(std::string fixturesDir, QuotedPrice quotedPrice = {});

    // The generated reply to a GET of the api family; nothing when the path is not one of the per-stock
    // families, names no instrument code, or its template fixture is missing.
    std::optional<ScriptedReply> Answer(const RecordedRequest& request) const;

private:
    std::string fixtures;
    InstrumentNames names;
    QuotedPrice quotedPrice;
    double templateClose = 0;  // the template's last unadjusted day close
};
