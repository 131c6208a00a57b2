// The shell's own dialogs: settings, the risk agreement, and the date entry.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/weakref.h>

#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/speech_engines.h"
#include "speech/utf8_text.h"

namespace {

// Shown read-only in the about dialog, with one numbered clause per line.
const char* const kRiskAgreement =
    "股票投资风险协议\n"
    "1. 本软件提供的行情、资讯、数据及工具仅供参考，不构成任何投资建议或承诺。\n"
    "2. 证券/期货/基金等投资存在较高风险，市场价格可能大幅波动，您应独立判断并自行承担全部风险。\n"
    "3. 因使用本软件产生的任何交易决策与结果，由用户自行负责，与本软件及开发者无关。\n"
    "4. 本软件展示的数据可能存在延迟、缺失或误差，请以官方披露信息及交易所数据为准。\n"
    "5. 请勿将本软件用于任何违法、违规或超出许可范围的用途。\n"
    "6. 使用本软件即视为已阅读并同意本风险协议。\n";

}  // namespace

// Builds the dialog anew each time from the current state. Every control writes its change back at
// once and saves the prefs, so closing needs no apply step.
void MainFrame::ShowSettingsDialog() {
    auto* dialog = new wxDialog(this, wxID_ANY, U("设置"), wxDefaultPosition, wxSize(420, 320));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(dialog, wxID_ANY, U("请选择设置项")), 0, wxALL, 8);
    auto* autoRefresh = new wxCheckBox(dialog, wxID_ANY, U("启用自选股自动刷新"));
    autoRefresh->SetValue(watchAutoRefresh);
    sizer->Add(autoRefresh, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    auto* details = new wxCheckBox(dialog, wxID_ANY, U("显示自选股报价信息"));
    details->SetValue(watchQuoteDetailsVisible);
    sizer->Add(details, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    sizer->Add(new wxStaticText(dialog, wxID_ANY, U("语音引擎")), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    const wxString engines[] = {U("保益三方语音"), U("争渡三方语音")};
    auto* engine = new wxChoice(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, engines);
    // Choice index 1 stands for kEngineZdsr and 0 for every other engine; SelectSpeechEngine reads
    // the index back with the same mapping.
    engine->SetSelection(speech->speechEngine == SpeechEngines::kEngineZdsr ? 1 : 0);
    sizer->Add(engine, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    auto* channel = new wxCheckBox(dialog, wxID_ANY, U("使用三方通道朗读"));
    channel->SetValue(speech->speechUseIndependentChannel);
    sizer->Add(channel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    auto* categories = new wxButton(dialog, wxID_ANY, U("分类管理"));
    sizer->Add(categories, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    sizer->AddStretchSpacer(1);
    auto* close = new wxButton(dialog, wxID_OK, U("关闭"));
    sizer->Add(close, 0, wxALIGN_RIGHT | wxALL, 8);
    dialog->SetSizer(sizer);
    dialog->Fit();

    // When the dialog is shown, focus moves to the auto-refresh box through QueueOnGui, but only
    // while that box is enabled.
    dialog->Bind(wxEVT_SHOW, [this, autoRefresh](wxShowEvent& event) {
        if (event.IsShown() && autoRefresh->IsEnabled()) {
            // The dialog may be gone (a forced close) before the call runs.
            wxWeakRef<wxCheckBox> box(autoRefresh);
            QueueOnGui([box] {
                if (box) box->SetFocus();
            });
        }
        event.Skip();
    });
    // Turning refresh off stops the timer. Turning it on starts the timer with
    // watchRefreshIntervalMs only if it is not already running, so a running interval is not
    // restarted.
    autoRefresh->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        watchAutoRefresh = event.IsChecked();
        if (!watchAutoRefresh) {
            watchRefreshTimer.Stop();
        } else if (!watchRefreshTimer.IsRunning()) {
            watchRefreshTimer.Start(watchRefreshIntervalMs);
        }
        SaveUiPrefs();
    });
    // The main list is redrawn so the quote details appear or vanish at once.
    details->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        watchQuoteDetailsVisible = event.IsChecked();
        SaveUiPrefs();
        RefreshMainList();
    });
    // The channel box is passed along so that choosing kEngineZdsr can untick it on screen.
    engine->Bind(wxEVT_CHOICE, [this, channel](wxCommandEvent& event) { SelectSpeechEngine(event.GetSelection(), channel); });
    channel->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { SetSpeechChannel(event.IsChecked()); });
    categories->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowCategoryManagerDialog(); });
    BindDialogCloseButton(dialog, wxID_OK);
    BindDialogCloseKeys(dialog, wxID_OK);

    // The weak token expires when the frame is destroyed, which is how the code after ShowModal
    // knows whether the dialog still exists.
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    dialog->ShowModal();
    // A forced close of the program while the dialog was open takes the dialog with the frame.
    if (token.expired()) return;
    dialog->Destroy();
}

void MainFrame::SelectSpeechEngine(int selection, wxCheckBox* channelBox) {
    // Any index other than 1 selects kEngineBoyCtrl.
    speech->speechEngine = selection == 1 ? SpeechEngines::kEngineZdsr : SpeechEngines::kEngineBoyCtrl;
    if (speech->speechEngine == SpeechEngines::kEngineZdsr) {
        // kEngineZdsr always runs with the independent channel off, both in the settings and on
        // the checkbox.
        speech->speechUseIndependentChannel = false;
        if (channelBox) channelBox->SetValue(false);
    }
    // The failure flag starts fresh for the new setup. Both engines are then unloaded, whichever
    // one was loaded, and only the selected one is loaded again.
    speech->speechFailureReported = false;
    UnloadBoyCtrl();
    UnloadZdsrApi();
    if (speech->speechEngine == SpeechEngines::kEngineZdsr) {
        LoadZdsrApi();
    } else {
        LoadBoyCtrl();
    }
    SaveUiPrefs();
}

// The channel setting is applied by unloading and reloading the current engine, even when the
// engine itself is unchanged.
void MainFrame::SetSpeechChannel(bool on) {
    speech->speechUseIndependentChannel = on;
    speech->speechFailureReported = false;
    UnloadBoyCtrl();
    UnloadZdsrApi();
    if (speech->speechEngine == SpeechEngines::kEngineZdsr) {
        LoadZdsrApi();
    } else {
        LoadBoyCtrl();
    }
    SaveUiPrefs();
}

void MainFrame::ShowAboutDialog() {
    auto* dialog = new wxDialog(this, wxID_ANY, U("关于软件"), wxDefaultPosition, wxSize(640, 480));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Nothing labels the text on screen: its name says what it holds.
    auto* text = new wxTextCtrl(dialog, wxID_ANY, U(kRiskAgreement), wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, U("风险协议"));
    sizer->Add(text, 1, wxEXPAND | wxALL, 8);
    sizer->Add(new wxButton(dialog, wxID_OK, U("确认")), 0, wxALIGN_RIGHT | wxALL, 8);
    dialog->SetSizer(sizer);
    dialog->Fit();
    // The agreement text has the focus when the dialog opens; BindDialogCloseKeys gets wxID_OK,
    // the id of the dialog's only button.
    text->SetFocus();
    BindDialogCloseKeys(dialog, wxID_OK);
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    dialog->ShowModal();
    if (token.expired()) return;
    dialog->Destroy();
}

// Returns the entry as eight digits, or an empty string on cancel, on a destroyed frame or on a
// bad entry.
std::string MainFrame::PromptDateYmd(const wxString& caption, const wxString& prompt, const std::string& defaultValue) {
    auto* dialog = new wxTextEntryDialog(this, prompt, caption, Utf8ToWx(defaultValue), wxOK | wxCANCEL | wxCENTRE);
    BindDialogCloseKeys(dialog, wxID_CANCEL);
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    int result = dialog->ShowModal();
    if (token.expired()) return std::string();
    // The value is read before Destroy, since the dialog cannot be read after it is destroyed.
    wxString entered = dialog->GetValue();
    dialog->Destroy();
    if (result != wxID_OK) return std::string();
    // Non-digits are dropped and only the count is checked: 1234/56/78 becomes 12345678 and
    // passes, while seven or nine digits show the status message.
    std::string digits = KeepDigits(entered.utf8_string());
    if (digits.size() == 8) return digits;
    ShowStatusMessage(U("日期格式无效，请输入 yyyyMMdd"));
    return std::string();
}
