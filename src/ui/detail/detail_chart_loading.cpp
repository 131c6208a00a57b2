// Loading the detail chart: one source per instrument kind and period, the newest request wins, and
// the answer becomes bars, series and a status text on the chart.
#include <wx/dialog.h>
#include <wx/stattext.h>

#include "speech/accessible.h"
#include "speech/utf8_text.h"
#include "ui/detail/chart_series.h"
#include "ui/detail/detail_session.h"
#include "ui/detail/market_chart_panel.h"
#include "ui/navigation/code_rules.h"

namespace {

// The day part of a time text: up to its first blank.
std::string DayOf(const std::string& time) {
    // For a text like "2024-05-06 09:35" this returns "2024-05-06"; a text with no blank comes
    // back whole.
    const size_t blank = time.find(' ');
    return blank == std::string::npos ? time : time.substr(0, blank);
}

// The chart's status line takes no focus: a change is read out, as the status line's are, while the
// keyboard is in the dialog.
void ShowChartStatus(wxStaticText* status, wxDialog* dialog, const wxString& text) {
    // Empty or unchanged text is skipped, so reloading the same status is not announced twice.
    if (!status || text.empty() || status->GetLabel() == text) return;
    status->SetLabel(text);
    wxWindow* focus = wxWindow::FindFocus();
    // The status is announced only when focus is inside this dialog, so the screen reader stays
    // quiet while the user works elsewhere.
    if (dialog && focus && wxGetTopLevelParent(focus) == dialog) AnnounceLiveText(status, text);
}

}  // namespace

void DetailSession::LoadDetailChart(const wxString& periodLabel, int32_t adjustSelection) {
    if (!alive.load() || !chart) return;
    // Each load takes a new generation number. ApplyChartAnswer drops any answer whose number is
    // no longer current, so only the newest request fills the chart.
    const int32_t request = ++chartGeneration;
    chart->chart.title = periodLabel.utf8_string();
    chart->Refresh();
    chart->chart.status = "图表加载中...";
    chart->NotifyChartSelection();
    chart->Refresh();
    ShowChartStatus(chartStatus, dialog, U("图表加载中..."));

    const bool minute = periodLabel == U("分时");
    const bool yearly = periodLabel == U("年K");
    const bool weekly = periodLabel == U("周K");
    const bool monthly = periodLabel == U("月K");
    auto self = shared_from_this();
    auto deliverTicks = [self, request, periodLabel, minute](bool idx) {
        return [self, request, periodLabel, minute, idx](const std::vector<TickEntry>& rows, const std::string& error) {
            self->Queue([self, request, periodLabel, minute, idx, rows, error] {
                self->ApplyChartAnswer(request, periodLabel, idx, minute, {}, rows, error);
            });
        };
    };
    auto deliverBars = [self, request, periodLabel, minute]() {
        return [self, request, periodLabel, minute](const std::vector<MinuteKline>& bars, const std::string& error) {
            self->Queue([self, request, periodLabel, minute, bars, error] {
                self->ApplyChartAnswer(request, periodLabel, false, minute, bars, {}, error);
            });
        };
    };
    ApiClient& api = frame->apiClient;
    // Index items use the history source. For those, weekly and monthly bars come ready-grouped
    // through the "w" and "m" codes, and only the yearly chart asks for 1,200 daily bars.
    if (index) {
        if (minute) {
            api.FetchKlineHistory(item, "5", "n", "", "", 48, deliverTicks(true));
        } else {
            const char* code = weekly ? "w" : (monthly ? "m" : "d");
            api.FetchKlineHistory(item, code, "n", "", "", yearly ? 1200 : 320, deliverTicks(true));
        }
    } else if (minute) {
        api.FetchSinaKline(item, 1, 241, deliverBars());
    } else {
        // The daily source serves weekly, monthly and yearly charts too: 1,200 days, grouped here.
        const int32_t count = yearly || weekly || monthly ? 1200 : 320;
        // When adjustSelection is 1 the request passes "n"; any other value passes "qfq".
        api.FetchTencentKline(item, "", "", count, adjustSelection == 1 ? "n" : "qfq", deliverBars());
    }
}

void DetailSession::ApplyChartAnswer(int32_t request, const wxString& label, bool idx, bool minute,
                                     std::vector<MinuteKline> bars, std::vector<TickEntry> rows,
                                     const std::string& error) {
    // Answers that are stale or arrive after the session has ended are ignored.
    if (!alive.load() || chartGeneration.load() != request) return;
    const bool failed = !error.empty();
    if (minute) {
        if (idx) {
            // Every failure or empty case still goes through LoadBarsIntoChart with no bars, so
            // the old chart is cleared and the status explains why.
            if (failed) return LoadBarsIntoChart(U("分时"), true, 0, {}, U("指数分时获取失败"));
            const std::string day = rows.empty() ? std::string() : DayOf(rows.back().t);
            // The day of the last row is taken, and everything from the position KeepBarsOfDay
            // returns onward is erased, leaving the rows it keeps for that day.
            if (!day.empty()) rows.erase(KeepBarsOfDay(rows.begin(), rows.end(), day), rows.end());
            bars = TickEntriesToBars(rows);
            if (bars.empty()) return LoadBarsIntoChart(U("分时"), true, 0, {}, U("暂无指数分时数据"));
            // The first row's previous close is used when it is positive; otherwise the first
            // bar's open stands in for the baseline.
            const double previousClose = rows.front().pc > 0 ? rows.front().pc : bars.front().open;
            return LoadBarsIntoChart(U("分时"), true, previousClose, bars, U("指数分时已加载，左右键浏览"));
        }
        if (failed) return LoadBarsIntoChart(U("分时"), true, 0, {}, U("分时图获取失败"));
        if (bars.empty()) return LoadBarsIntoChart(U("分时"), true, 0, {}, U("暂无分时数据"));
        const double previousClose = bars.front().open;
        return LoadBarsIntoChart(U("分时"), true, previousClose, bars, U("分时图已加载，左右键浏览"));
    }
    if (failed) return LoadBarsIntoChart(label, false, 0, {}, label + U("获取失败"));
    // Index rows are converted to bars here; non-index answers already arrive as bars.
    if (idx) bars = TickEntriesToBars(rows);
    if (label == U("年K")) {
        bars = AggregateYearBars(bars);
    } else if (!idx && label == U("周K")) {
        bars = AggregateWeekBars(bars);
    } else if (!idx && label == U("月K")) {
        bars = AggregateMonthBars(bars);
    }
    if (bars.empty()) return LoadBarsIntoChart(label, false, 0, {}, label + U("暂无数据"));
    LoadBarsIntoChart(label, false, 0, bars, label + U("已加载，左右键浏览"));
}

void DetailSession::LoadBarsIntoChart(const wxString& title, bool minute, double previousClose,
                                      const std::vector<MinuteKline>& bars, const wxString& status) {
    if (!chart) return;
    // Series are computed before the chart is touched. Title, mode, baseline and status are all
    // set before SetChartData hands over the bars and series.
    const ChartSeriesSet series = ComputeChartSeries(bars);
    chart->chart.title = title.utf8_string();
    chart->chart.minute = minute;
    chart->chart.previousClose = previousClose;
    chart->chart.status = status.utf8_string();
    chart->NotifyChartSelection();
    chart->Refresh();
    ShowChartStatus(chartStatus, dialog, status);
    chart->SetChartData(bars, series);
}
