#pragma once
// The structured table dialog: rows of text cells under column labels, read line by line, with a
// filter, a sort column and direction, a refresh and a row count. Its rows come from a loader that the
// opener gives; the loader answers through a done callback from any thread, and the answer reaches the
// dialog through a queued call, so the window never waits for the network.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "ui/navigation/table_rows.h"

class MainFrame;
class wxButton;
class wxChoice;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

// The loader's answer: the rows (cells in column order) and an error text, empty on success.
using TableDoneCallback = std::function<void(const std::vector<TableRow>&, const std::string&)>;
// Starts one load and returns at once; the done callback is called once, on any thread.
using TableLoader = std::function<void(TableDoneCallback)>;

// How long a load may take before it counts as failed with "请求超时".
inline constexpr int kStructuredTableTimeoutMs = 30000;

class StructuredTableDialog : public wxDialog {
public:
    StructuredTableDialog(MainFrame* frame, const wxString& title, const std::vector<std::string>& columns,
                          TableLoader loader, int timeoutMs = kStructuredTableTimeoutMs);
    ~StructuredTableDialog() override;

    // Runs the loader again; an answer of an earlier load that is still on its way is dropped.
    void Load();

    wxTextCtrl* filterBox = nullptr;
    wxChoice* sortChoice = nullptr;
    wxChoice* orderChoice = nullptr;
    wxButton* refreshButton = nullptr;
    wxListBox* list = nullptr;
    wxStaticText* countLabel = nullptr;
    wxButton* closeButton = nullptr;

    // The rows of the last load, and the text shown instead of rows (empty while there are rows).
    std::vector<TableRow> rows;
    std::string placeholder;
    bool loading = false;

private:
    void OnLoaded(uint64_t generation, const std::vector<TableRow>& loaded, const std::string& error);
    void OnTimeout(wxTimerEvent& event);
    void ShowRows();

    MainFrame* frame;
    std::vector<std::string> columns;
    TableLoader loader;
    int timeoutMs;
    uint64_t generation = 0;
    wxTimer timeoutTimer;
    // Every queued answer holds a weak copy; the dialog's destruction drops the answers still on their way.
    std::shared_ptr<int32_t> lifetime = std::make_shared<int32_t>(1);
};
