#pragma once
// What the capital-flow dialogs' handlers hold. Both contexts are plain copies, safe to copy on any
// thread: the windows are touched on the GUI thread only, after the liveness flag said they exist.
#include <memory>
#include <vector>

#include "core/records.h"

class MainFrame;
class wxDialog;
class wxListBox;

// The period dialog: the frame, the dialog, its period list and the stock.
struct CapitalFlowPeriodContext {
    MainFrame* frame = nullptr;
    wxDialog* dialog = nullptr;
    wxListBox* list = nullptr;
    StockItem stock;
};

// One list dialog and its request. `dialogAlive` turns false when the dialog is destroyed; the records
// are those the list shows (row n shows element n), shared so that a pending request keeps them alive.
struct CapitalFlowLoadContext {
    MainFrame* frame = nullptr;
    std::shared_ptr<bool> dialogAlive;
    wxDialog* dialog = nullptr;
    wxListBox* list = nullptr;
    std::shared_ptr<std::vector<CapitalFlowRecord>> records;
};
