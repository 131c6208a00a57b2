// The sector results of the main window: the sector list that leads to the sector stocks dialog, the
// sector tree shown as the region sector list, the quotes of a sector's constituents, and the concept
// sectors of one stock.
#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialog.h"
#include "ui/research/sector_rows.h"

void MainFrame::OnSectorListLoaded(const std::vector<std::string>& lines, const std::string& error) {
    if (!error.empty()) {
        ShowStatusMessage(U("板块列表获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
        ShowShowapiSectorStocksDialog(kDefaultSectorCode);
        return;
    }
    const std::vector<SectorChoice> choices = ParseSectorChoices(lines);
    if (choices.empty()) {
        ShowShowapiSectorStocksDialog(kDefaultSectorCode);
        return;
    }
    wxArrayString texts;
    for (const SectorChoice& choice : choices) texts.Add(Utf8ToWx(SectorChoiceText(choice)));
    wxSingleChoiceDialog dialog(this, U("请选择板块后进入股票列表"), U("选择板块"), texts);
    dialog.SetSelection(static_cast<int>(PreselectedSectorChoice(choices)));
    for (wxWindow* child : dialog.GetChildren()) {
        auto* list = dynamic_cast<wxListBox*>(child);
        if (!list) continue;
        ApplyAccessibleName(list, U("板块"));
        // A few lines would make the list too short for its own scroll bar.
        list->SetMinSize(wxSize(360, 240));
    }
    if (dialog.GetSizer()) dialog.GetSizer()->SetSizeHints(&dialog);
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) { OnDialogCloseKey(event, &dialog, kListDialogBackId); });
    if (dialog.ShowModal() != wxID_OK) return;
    const int selected = dialog.GetSelection();
    if (selected < 0 || static_cast<size_t>(selected) >= choices.size()) return;
    ShowShowapiSectorStocksDialog(choices[static_cast<size_t>(selected)].code);
}

void MainFrame::OnRegionSectorTreeLoaded(const std::vector<HszgNode>& nodes, const std::string& error) {
    if (!error.empty()) {
        ShowStatusMessage(U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
        return;
    }
    nav.regionTree = nodes;
    nav.regionParentStack.clear();
    showingSectorConstituents = false;
    nav.regionParentKey = RegionSectorRootCode(nav.regionTree);
    ShowRegionSectorList(nav.regionParentKey);
}

void MainFrame::OnRegionSectorsLoaded(const std::vector<HszgNode>& nodes, const std::string& error) {
    if (!error.empty()) {
        ShowStatusMessage(U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
        return;
    }
    nav.regionTree = nodes;
    nav.regionParentStack.clear();
    nav.regionParentKey.clear();
    showingSectorConstituents = false;
    ShowRegionSectorList(std::string());
}

void MainFrame::FillSectorConstituentsList(const std::vector<StockItem>& members, const std::vector<FullQuote>& quotes,
                                           const std::string& error) {
    // A failed snapshot, or a user who has left the constituents meanwhile: the rows stay as they are.
    if (!error.empty() || quotes.empty() || !showingSectorConstituents || listMode != kListModeStocks) return;
    QuotePriceMap prices;
    QuoteCodeMap codes;
    BuildConstituentQuoteMaps(members, quotes, &prices, &codes);
    if (!prices.empty()) ShowQuotedStockRows(members, prices, codes);
}

void MainFrame::ShowConceptSectorsDialog(const StockItem& stock) {
    const std::string code = ConceptSectorCode(stock);
    wxArrayString rows;
    rows.Add(U("加载中..."));
    ShowItemListDialog(U("概念板块"), rows, [this, code](WatchListControl* panel) { RequestCompanyProfile(code, panel); });
}
