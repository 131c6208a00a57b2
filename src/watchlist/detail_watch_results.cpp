// The quote detail dialog's add and remove of its stock: the main window's watched mark, local mirror
// and reload, the status line, and the dialog's watch row or its end.
#include <wx/dialog.h>

#include "app/api_errors.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"
#include "ui/detail/detail_session.h"
#include "watchlist/watch_list_control.h"

namespace {

// A failed change leaves the dialog open with its watch row as it was and the focus on its rows.
void ResetDetailWatchRow(const std::shared_ptr<DetailSession>& detail, DetailWatchActionState state, bool focus) {
    detail->watchState = state;
    if (!detail->dialog) return;
    if (!detail->lastRows.empty()) detail->RenderDetailRows(detail->lastRows);
    if (focus && detail->quoteList) detail->quoteList->SetFocus();
}

}  // namespace

void MainFrame::HandleDetailAddWatchResult(const ApiResponse& reply, const std::shared_ptr<DetailSession>& detail) {
    if (PromptLoginExpired(reply)) {
        ResetDetailWatchRow(detail, DetailWatchActionState::NotWatched, false);
        return;
    }
    if (!watch::DetailAddCountsAsAdded(reply)) {
        ShowStatusMessage(reply.message.empty() ? U("加入自选失败") : Utf8ToWx(FormatApiErrorMessage(reply.message)));
        ResetDetailWatchRow(detail, DetailWatchActionState::NotWatched, true);
        return;
    }
    SetStockWatchedFlag(detail->queryCode, true);
    AddLocalWatchItem(detail->item);
    if (GetCurrentListTitle() == U("自选股") && !closing.load()) QueueWatchItemsReload();
    const bool existed = reply.code == 106 || IsDuplicateError(reply.message);
    ShowStatusMessage(existed ? U("该股票已存在自选") : U("已加入自选"));
    CloseDetailAfterWatchChange(detail);
}

void MainFrame::HandleRemoveWatchResult(const ApiResponse& reply, const std::shared_ptr<DetailSession>& detail) {
    if (PromptLoginExpired(reply)) {
        ResetDetailWatchRow(detail, DetailWatchActionState::Watched, false);
        return;
    }
    const watch::RemoveOutcome outcome = watch::ClassifyRemoveReply(reply);
    if (outcome == watch::RemoveOutcome::Failed) {
        ShowStatusMessage(reply.message.empty() ? U("删除自选失败") : Utf8ToWx(FormatApiErrorMessage(reply.message)));
        ResetDetailWatchRow(detail, DetailWatchActionState::Watched, true);
        return;
    }
    SetStockWatchedFlag(detail->queryCode, false);
    RemoveLocalWatchItem(detail->queryCode);
    if (GetCurrentListTitle() == U("自选股") && !closing.load()) QueueWatchItemsReload();
    ShowStatusMessage(outcome == watch::RemoveOutcome::NotInWatchlist ? U("该股票已不在自选") : U("已删除自选"));
    CloseDetailAfterWatchChange(detail);
}

void MainFrame::CloseDetailAfterWatchChange(const std::shared_ptr<DetailSession>& detail) {
    detail->watchChanged.exchange(true);
    // The caller's flag lives on the stack of the dialog's opener: only while the dialog is open.
    if (!detail->dialog) return;
    if (detail->watchChangedOut) *detail->watchChangedOut = true;
    detail->dialog->Hide();
    if (detail->dialog->IsModal()) detail->dialog->EndModal(wxID_OK);
}
