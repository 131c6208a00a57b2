// A window with named areas, an owner-drawn list and a status line, driven by commands on standard
// input, for the test that reads it through the accessibility bus:
//   select N   move the list's selection to row N (as the arrow keys do)
//   focus      give the list the keyboard focus
//   status T   put T on the status line
//   quit       close the window
// It prints "ready" once the window is shown and "ok" after each command.
#include <glib.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "platform/gui/atk_bridge.h"
#include "speech/accessible.h"
#include "speech/accessible_naming.h"
#include "speech/status_line.h"
#include "../test_row_list.h"
#include "speech/utf8_text.h"

namespace {

class Frame : public wxFrame {
public:
    Frame() : wxFrame(nullptr, wxID_ANY, U("凯澜行情"), wxDefaultPosition, wxSize(800, 600)) {
        auto* root = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("主界面"));
        auto* summary = new wxPanel(root, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("行情摘要"));
        new wxStaticText(summary, wxID_ANY, U("自选 3"));
        auto* content = new wxPanel(root, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("内容区"));
        auto* watchArea = new wxPanel(content, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("自选股区"));
        list = new TestRowList(watchArea, U("自选股"));
        list->SetRows({U("平安银行，000001，最新 12.30"), U("万科A，000002，最新 8.01"), U("招商银行，600036，最新 35.20")});
        auto* statusBar = new wxPanel(root, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("状态栏"));
        status = new wxStaticText(statusBar, wxID_ANY, U("就绪"), wxDefaultPosition, wxDefaultSize, 0, U("状态"));

        auto* watchSizer = new wxBoxSizer(wxVERTICAL);
        watchSizer->Add(list, 1, wxEXPAND | wxALL, 10);
        watchArea->SetSizer(watchSizer);
        auto* contentSizer = new wxBoxSizer(wxHORIZONTAL);
        contentSizer->Add(watchArea, 1, wxEXPAND);
        content->SetSizer(contentSizer);
        auto* barSizer = new wxBoxSizer(wxHORIZONTAL);
        barSizer->Add(status, 1);
        statusBar->SetSizer(barSizer);
        auto* rootSizer = new wxBoxSizer(wxVERTICAL);
        rootSizer->Add(summary, 0, wxEXPAND);
        rootSizer->Add(content, 1, wxEXPAND);
        rootSizer->Add(statusBar, 0, wxEXPAND);
        root->SetSizer(rootSizer);

        SetWindowAccessible(root, std::make_unique<NamedWindowAccessible>(root, U("主界面"), ""));
        SetWindowAccessible(summary, std::make_unique<PassiveSummaryAccessible>(
                                         summary, U("自选股涨跌统计，上涨、下跌、平盘概览"), ""));
        SetWindowAccessible(content, std::make_unique<NamedWindowAccessible>(content, U("内容区"), ""));
        SetWindowAccessible(watchArea, std::make_unique<NamedWindowAccessible>(watchArea, U("自选股区"), ""));
        SetWindowAccessible(statusBar, std::make_unique<NamedWindowAccessible>(statusBar, U("状态栏"), ""));
        NameAccessibleAreas(root);
        statusLine.SetWindows(this, status, nullptr, list);
    }

    void Run(const std::string& command) {
        if (command.rfind("select ", 0) == 0) {
            list->SelectRow(std::stoi(command.substr(7)), false);
        } else if (command == "focus") {
            list->SetFocus();
        } else if (command.rfind("status ", 0) == 0) {
            statusLine.ShowStatusMessage(wxString::FromUTF8(command.substr(7)));
        } else if (command == "quit") {
            Close(true);
        }
        std::cout << "ok" << std::endl;
    }

private:
    TestRowList* list;
    wxStaticText* status;
    StatusLine statusLine;
};

class App : public wxApp {
public:
    bool OnInit() override {
        g_set_prgname("kq-atspi-window");
        atk_bridge::Install();  // as the program does at start-up
        auto* frame = new Frame;
        frame->Show();
        CallAfter([] { std::cout << "ready" << std::endl; });
        std::thread([frame] {
            for (std::string line; std::getline(std::cin, line);) {
                frame->CallAfter([frame, line] { frame->Run(line); });
                if (line == "quit") return;
            }
        }).detach();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(App);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
