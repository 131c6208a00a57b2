#pragma once
// Types that the main window's market research views members need; included by main_frame.h before the class.

// ---- capital flow of one stock and the sector views (capital_flow_dialogs.h, sector_stocks_dialog.h)
struct CapitalFlowPeriodContext;
struct CapitalFlowLoadContext;
struct SectorStocksPageContext;
