// The article dialog of an image-only article: the image is downloaded, its text recognised by the
// OCR program on a worker thread, and title, time and text are read as list rows.
#include <cstdlib>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "ui/info/info_dialogs.h"
#include "ui/info/info_image_text.h"
#include "ui/info/info_text.h"

namespace {

// SplitKeyValueLines turns the text into list rows, and focus moves to the list after every fill.
void FillNewsArticleList(wxListBox* list, const wxString& text) {
    wxArrayString lines = SplitKeyValueLines(text);
    FillListBox(list, std::vector<wxString>(lines.begin(), lines.end()), U("暂无数据"));
    list->SetFocus();
}

// Two lines: the failed link, then the reason mapped by FormatApiErrorMessage.
wxString FailureText(const std::string& link, const std::string& reason) {
    return U("内容获取失败,") + Utf8ToWx(link) + U("\n原因,") + Utf8ToWx(FormatApiErrorMessage(reason));
}

// Title and time lines appear only when non-empty, and the "内容," prefix only after at least one of
// them, so an item with neither shows just the recognised text.
wxString ArticleText(const NewsItem& item, const std::string& recognised) {
    wxString text;
    if (!item.title.empty()) text += U("标题,") + Utf8ToWx(item.title) + "\n";
    if (!item.time.empty()) text += U("时间,") + Utf8ToWx(item.time) + "\n";
    if (!text.empty()) text += U("内容,");
    return text + JoinTextBlocks(recognised, 50);
}

}  // namespace

void MainFrame::ShowNewsArticleDialog(const NewsItem& item, const std::string& imageUrl) {
    // A heap dialog whose lifetime RunModalWithLife manages together with life.
    auto* dialog = new wxDialog(this, wxID_ANY, U("新闻详情"), wxDefaultPosition, wxSize(560, 420),
                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* list = new wxListBox(dialog, wxID_ANY);
    SetAccessibleWindowName(list, U("新闻详情"));
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    sizer->Add(new wxButton(dialog, wxID_OK, U("返回")), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog->SetSizer(sizer);
    dialog->SetSize(560, 420);
    FillListBox(list, {U("加载中...")});
    list->SetFocus();

    DialogLife life = MakeDialogLife();
    std::weak_ptr<bool> weakLife = life;
    auto token = GetLifetimeToken();
    MainFrame* frame = this;
    // Item and imageUrl are copied into the callback, and only the weak life is held, so a pending
    // download does not extend the dialog's life.
    apiClient.FetchRawText(imageUrl, [frame, token, weakLife, list, item, imageUrl](const std::string& bytes,
                                                                                   const std::string& error) {
        // A download error skips OCR entirely.
        if (!error.empty()) {
            QueueToDialog(frame, token, weakLife,
                          [list, imageUrl, error] { FillNewsArticleList(list, FailureText(imageUrl, error)); });
            return;
        }
        // Images larger than kMaxOcrImageBytes never reach the OCR program and get a fixed reason.
        if (bytes.size() > kMaxOcrImageBytes) {
            QueueToDialog(frame, token, weakLife, [list, imageUrl] {
                FillNewsArticleList(list, FailureText(imageUrl, "图片文字识别失败"));
            });
            return;
        }
        // Still on a worker: the OCR program may take seconds, the GUI thread never waits for it.
        const std::string program = FindTesseract(RunningProgramDir(), std::getenv("PATH") ? std::getenv("PATH") : "");
        // The run has a 60-second limit, and the predicate it gets turns true once the dialog's
        // life has ended.
        OcrOutcome outcome = RecognizeImageText(program, bytes, imageUrl, std::chrono::seconds(60),
                                                [weakLife] { return weakLife.expired(); });
        QueueToDialog(frame, token, weakLife, [list, item, imageUrl, outcome] {
            // writeFailed is checked before ok, so a temporary-file failure gets its own text
            // instead of the OCR error.
            if (outcome.writeFailed) {
                FillNewsArticleList(list, U("内容获取失败,无法写入临时文件"));
            } else if (!outcome.ok) {
                FillNewsArticleList(list, FailureText(imageUrl, outcome.error));
            } else {
                FillNewsArticleList(list, ArticleText(item, outcome.text));
            }
        });
    });
    BindDialogCloseKeys(dialog, wxID_OK);
    RunModalWithLife(dialog, life);
}
