// The Stock Connect data, the showapi category tree and the market calendar as structured tables: the
// openers ask for the table's parameters, the loaders send the call, the row makers turn the answer
// into cells on the worker thread and hand them to the dialog's done callback.
#include <utility>

#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>
#include <wx/weakref.h>

#include "app/date_helpers.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"
#include "ui/info/info_text.h"
#include "ui/research/stock_connect_rows.h"

namespace {

// Runs a prompt modally; false when it was cancelled or the frame went while it was open. `read`
// takes the answer before the prompt is destroyed.
template <class Dialog, class Read>
bool RunPrompt(MainFrame* frame, Dialog* dialog, Read read) {
    BindDialogCloseKeys(dialog, wxID_CANCEL);
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    wxWeakRef<Dialog> alive(dialog);
    const int result = dialog->ShowModal();
    if (token.expired() || !alive) return false;
    if (result == wxID_OK) read(*dialog);
    dialog->Destroy();
    return result == wxID_OK;
}

// The lines of a showapi call, turned into rows by `maker` on the thread of the answer.
template <class Maker>
auto RowMaker(TableDoneCallback done, Maker maker) {
    return [done = std::move(done), maker](const std::vector<std::string>& lines, const std::string& error) {
        maker(done, lines, error);
    };
}

}  // namespace

void MainFrame::RunConnectConstituentsLoader(const std::string& market, const TableDoneCallback& done) {
    apiClient.FetchConnectConstituents(market, [done, market](const std::vector<std::string>& lines,
                                                              const std::string& error) {
        MakeConnectConstituentRows(done, market, lines, error);
    });
}

void MainFrame::OpenStockConnectTableDialog(const std::string& label) {
    const std::string latest = LatestTradingDateYmd(CurrentWallTime());
    // Begin and end dates: the latest trading day offered first, then the begin date.
    auto askPeriod = [this, &latest](std::string* begin, std::string* end) {
        *begin = PromptDateYmd(U("日期参数"), U("请输入开始日期（yyyyMMdd）"), latest);
        if (begin->empty()) return false;
        *end = PromptDateYmd(U("日期参数"), U("请输入结束日期（yyyyMMdd）"), *begin);
        return !end->empty();
    };

    if (label == "港股板块") {
        ShowStructuredTableDialog(U("港股板块"), {"层级", "名称", "编码"}, [this](TableDoneCallback done) {
            apiClient.FetchShowapiCategoryTree(RowMaker(std::move(done), MakeShowapiCategoryRows));
        });
    } else if (label == "停复牌除权") {
        const std::string date = PromptDateYmd(U("停复牌除权"), U("请输入日期（yyyyMMdd）"), latest);
        if (date.empty()) return;
        ShowStructuredTableDialog(U("停复牌除权"), {"分类", "代码", "名称", "原因"},
                                  [this, date](TableDoneCallback done) {
                                      apiClient.FetchShowapiMarketCalendar(
                                          date, RowMaker(std::move(done), ParseAnnouncementReasons));
                                  });
    } else if (label == "沪深通标的") {
        const wxString markets[] = {U("sh"), U("sz")};
        auto* dialog = new wxSingleChoiceDialog(this, U("请选择市场（sh/sz）"), U("沪深通标的"), 2, markets);
        dialog->SetSelection(0);
        // The toolkit sizes the list for its two rows, too small for its own scroll bar: give it room.
        for (wxWindow* child : dialog->GetChildren()) {
            if (auto* list = dynamic_cast<wxListBox*>(child)) list->SetMinSize(dialog->FromDIP(wxSize(320, 120)));
        }
        dialog->GetSizer()->SetSizeHints(dialog);
        std::string market;
        if (!RunPrompt(this, dialog, [&](wxSingleChoiceDialog& d) { market = d.GetStringSelection().utf8_string(); }))
            return;
        if (market.empty()) return;
        ShowStructuredTableDialog(U("沪深通标的"), {"市场", "股票代码", "纳入日期"},
                                  [this, market](TableDoneCallback done) { RunConnectConstituentsLoader(market, done); });
    } else if (label == "成交TOP10") {
        std::string begin, end;
        if (!askPeriod(&begin, &end)) return;
        ShowStructuredTableDialog(U("成交TOP10"), {"交易日", "代码", "市场", "排名", "净成交", "成交额"},
                                  [this, begin, end](TableDoneCallback done) {
                                      apiClient.FetchConnectTopTrades(begin, end,
                                                                      RowMaker(std::move(done), MakeConnectTopTradeRows));
                                  });
    } else if (label == "资金动向历史") {
        std::string begin, end;
        if (!askPeriod(&begin, &end)) return;
        ShowStructuredTableDialog(U("资金动向历史"), {"交易日", "北向资金", "南向资金", "沪股通", "深股通"},
                                  [this, begin, end](TableDoneCallback done) {
                                      apiClient.FetchNorthSouthFlow(begin, end,
                                                                    RowMaker(std::move(done), MakeNorthSouthFlowRows));
                                  });
    } else if (label == "每日统计") {
        std::string begin, end;
        if (!askPeriod(&begin, &end)) return;
        ShowStructuredTableDialog(U("每日统计"), {"交易日", "买入额", "卖出额", "买入笔数", "卖出笔数"},
                                  [this, begin, end](TableDoneCallback done) {
                                      apiClient.FetchConnectDailyDeals(
                                          begin, end, RowMaker(std::move(done), MakeConnectDailyDealRows));
                                  });
    } else if (label == "日持股变化") {
        auto* dialog = new wxTextEntryDialog(this, U("请输入股票代码"), U("日持股变化"), U("300628"),
                                             wxOK | wxCANCEL | wxCENTRE);
        std::string code;
        if (!RunPrompt(this, dialog, [&](wxTextEntryDialog& d) { code = TrimSpaces(d.GetValue().utf8_string()); }))
            return;
        if (code.empty()) {
            ShowStatusMessage(U("股票代码不能为空"));
            return;
        }
        std::string begin, end;
        if (!askPeriod(&begin, &end)) return;
        ShowStructuredTableDialog(U("日持股变化"), {"交易日", "代码", "市场", "持股数量", "占比(%)"},
                                  [this, code, begin, end](TableDoneCallback done) {
                                      apiClient.FetchConnectHoldings(code, begin, end,
                                                                     RowMaker(std::move(done), MakeConnectHoldingRows));
                                  });
    }
}
