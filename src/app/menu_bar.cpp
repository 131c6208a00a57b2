// The main window's menu bar and its Alt-key accelerators.
#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "app/access_keys.h"
#include "app/main_frame.h"
#include "speech/utf8_text.h"
#include "watchlist/watch_list_control.h"

void MainFrame::BuildMenuBar() {
    using namespace frame_ids;
    // The bar and every wxMenu below are created with new and handed to their parent through
    // Append or AppendSubMenu; after SetMenuBar the frame owns the whole tree, so none of them is
    // deleted here.
    auto* bar = new wxMenuBar();

    auto* mainMenu = new wxMenu();
    mainMenu->Append(kMenuAccountCenter, U("会员中心"), wxEmptyString);
    mainMenu->Append(kMenuSettings, U("设置"), wxEmptyString);
    mainMenu->Append(kMenuExit, U("关闭软件"), wxEmptyString);
    bar->Append(mainMenu, U("菜单"));

    auto* marketMenu = new wxMenu();
    marketMenu->Append(kMenuGlobalIndices, U("全球指数(F1)"), wxEmptyString);
    marketMenu->Append(kMenuMainIndices, U("沪深主要指数(F3)"), wxEmptyString);
    marketMenu->Append(kMenuF10, U("F10个股资料(F10)"), wxEmptyString);
    bar->Append(marketMenu, U("市场"));

    auto* toolsMenu = new wxMenu();
    auto* maMenu = new wxMenu();
    // wxWidgets reads the text after the tab in a label as the item's keyboard shortcut, so
    // Ctrl+Alt+1 to Ctrl+Alt+4 fire these items even while the menu is closed.
    maMenu->Append(kMenuIntradayMa, U("分时均线\tCtrl+Alt+1"), wxEmptyString);
    maMenu->Append(kMenuMovingAverage, U("移动平均线\tCtrl+Alt+2"), wxEmptyString);
    maMenu->Append(kMenuHistoryMa, U("历史均线\tCtrl+Alt+3"), wxEmptyString);
    auto* indicatorMenu = new wxMenu();
    indicatorMenu->Append(kMenuIndicatorOverview, U("指标总览\tCtrl+Alt+4"), wxEmptyString);
    indicatorMenu->Append(kMenuCandlePatterns, U("K线形态"), wxEmptyString);
    indicatorMenu->Append(kMenuStrategySignals, U("策略信号"), wxEmptyString);
    indicatorMenu->Append(kMenuIndicatorSettings, U("参数与复权"), wxEmptyString);
    toolsMenu->AppendSubMenu(maMenu, U("均线分析"), wxEmptyString);
    toolsMenu->AppendSubMenu(indicatorMenu, U("指标"), wxEmptyString);
    bar->Append(toolsMenu, U("工具"));

    auto* aboutMenu = new wxMenu();
    aboutMenu->Append(kMenuHelp, U("帮助"), wxEmptyString);
    bar->Append(aboutMenu, U("关于"));

    // Runs after every menu and submenu has been appended and before the bar is installed, so it
    // sees the complete tree.
    AssignMenuAccessKeys(bar);
    SetMenuBar(bar);
    // Kept as a plain pointer for later use; the frame, not this field, owns the bar.
    menuBar = bar;

    // A menu pick arrives as wxEVT_MENU on the frame carrying the item's id, so each Bind below
    // ties one id to one action.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowAccountCenterDialog(); }, kMenuAccountCenter);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowSettingsDialog(); }, kMenuSettings);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(true); }, kMenuExit);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowAboutDialog(); }, kMenuHelp);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowGlobalIndicesDialog(); }, kMenuGlobalIndices);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowMainIndicesDialog(); }, kMenuMainIndices);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowF10Dialog(); }, kMenuF10);
    // The three moving-average items need a stock. Each one asks PromptSelectWatchStock for a
    // stock and passes its dialog as the callback that receives the chosen StockItem.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) { PromptSelectWatchStock([this](const StockItem& s) { ShowIntradayMaDialog(s); }); },
        kMenuIntradayMa);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) { PromptSelectWatchStock([this](const StockItem& s) { ShowMovingAverageDialog(s); }); },
        kMenuMovingAverage);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) { PromptSelectWatchStock([this](const StockItem& s) { ShowHistoryMaStatsDialog(s); }); },
        kMenuHistoryMa);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowIndicatorAnalysisDialog(); }, kMenuIndicatorOverview);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowCandlePatternDialog(); }, kMenuCandlePatterns);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowStrategySignalDialog(); }, kMenuStrategySignals);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowIndicatorSettingsDialog(); }, kMenuIndicatorSettings);
}

// Alt shortcuts that work anywhere in the frame. Six entries cover four commands: Alt+N and Alt+D
// both send kAccelFocusNav, and Alt+W and Alt+C both send kAccelWatchView.
void MainFrame::BuildAcceleratorTable() {
    using namespace frame_ids;
    wxAcceleratorEntry entries[6];
    entries[0].Set(wxACCEL_ALT, 'S', kAccelFocusSearch);
    entries[1].Set(wxACCEL_ALT, 'N', kAccelFocusNav);
    entries[2].Set(wxACCEL_ALT, 'W', kAccelWatchView);
    entries[3].Set(wxACCEL_ALT, 'M', kAccelFocusWatch);
    entries[4].Set(wxACCEL_ALT, 'D', kAccelFocusNav);
    entries[5].Set(wxACCEL_ALT, 'C', kAccelWatchView);
    // The count passed here must equal the array's size.
    SetAcceleratorTable(wxAcceleratorTable(6, entries));

    // Accelerators are delivered as wxEVT_MENU with the entry's id, the same path menu items take.
    // These handlers use searchCtrl, navList and watchList without a null check, so those controls
    // must exist before any of these keys can be pressed.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { searchCtrl->SetFocus(); }, kAccelFocusSearch);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { navList->SetFocus(); }, kAccelFocusNav);
    // Shows the watch list view with both flags false, the same call Tab makes when it moves to
    // the watch list.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowWatchListView(false, false); }, kAccelWatchView);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { watchList->SetFocus(); }, kAccelFocusWatch);
}
