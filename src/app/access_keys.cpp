/*
 * Gives menu titles, menu items, buttons, check boxes and dialog OK/Cancel buttons a keyboard
 * access key by appending "(&X)" with an unused Latin letter to labels that have none.
 * AddAccessKey tries letters tied to words in the label, then Latin letters of the label, then the
 * first free letter. It records the choice in an AccessKeySet shared among siblings. Menus and
 * windows are walked recursively, and each submenu or parent window starts a fresh set, so letters
 * are unique only among siblings.
 */
#include "app/access_keys.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/menu.h>

#include "speech/accessible_naming.h"

namespace {

struct KeywordRow {
    const char* word;
    const char* letters;
};

// Searched in this order: the row decides, not where the word stands in the label.
const KeywordRow kKeywords[] = {
    {"搜索", "S"}, {"导航", "N"}, {"分类", "C"}, {"自选", "W"}, {"确认", "O"}, {"确定", "O"}, {"取消", "C"},
    {"返回", "B"}, {"刷新", "R"}, {"保存", "S"}, {"设置", "T"}, {"帮助", "H"}, {"退出", "XQ"}, {"删除", "D"},
    {"添加", "A"}, {"编辑", "E"}, {"导入", "I"}, {"导出", "E"}, {"开始", "G"}, {"停止", "T"},
};

// `index` runs from 0 to 25; the letter is marked used and returned in upper case.
wxChar TakeLetter(AccessKeySet& used, int index) {
    used[static_cast<size_t>(index)] = true;
    return static_cast<wxChar>('A' + index);
}

}  // namespace

wxString AddAccessKey(const wxString& label, AccessKeySet& used) {
    // A label that already contains '&' is returned unchanged and reserves no letter.
    if (label.empty() || label.Find('&') != wxNOT_FOUND) return label;
    wxString text = label;
    wxString suffix;
    // Accelerator text after a tab stays after the key. Example: "Save\tCtrl+S" with no letters
    // used becomes "Save(&S)\tCtrl+S", since S is its first free Latin letter.
    int tab = label.Find('\t');
    if (tab != wxNOT_FOUND) {
        text = label.Left(static_cast<size_t>(tab));
        suffix = label.Mid(static_cast<size_t>(tab));
    }

    int chosen = -1;
    wxString cleaned = CleanLabelText(text);
    if (!cleaned.empty()) {
        for (const KeywordRow& row : kKeywords) {
            if (cleaned.Find(wxString::FromUTF8(row.word)) == wxNOT_FOUND) continue;
            // A row may offer several letters, tried in order; when all of them are taken, the
            // search moves on to the next matching row.
            for (const char* p = row.letters; *p; ++p) {
                int index = *p - 'A';
                if (!used[static_cast<size_t>(index)]) {
                    chosen = index;
                    break;
                }
            }
            if (chosen >= 0) break;
        }
    }
    if (chosen < 0) {
        // Only the text before the tab is scanned; lower case is folded to upper case, and other
        // characters are skipped.
        for (wxUniChar ch : text) {
            wxUint32 v = ch.GetValue();
            if (v >= 'a' && v <= 'z') v = v - 'a' + 'A';
            if (v >= 'A' && v <= 'Z' && !used[v - 'A']) {
                chosen = static_cast<int>(v - 'A');
                break;
            }
        }
    }
    if (chosen < 0) {
        // The last resort is any free letter; once all 26 are used, the label comes back
        // unchanged.
        for (int i = 0; i < 26; ++i) {
            if (!used[static_cast<size_t>(i)]) {
                chosen = i;
                break;
            }
        }
    }
    if (chosen < 0) return label;
    wxChar letter = TakeLetter(used, chosen);
    return text + wxString::Format("(&%c)", letter) + suffix;
}

void AssignSubmenuAccessKeys(wxMenu* menu) {
    if (!menu) return;
    AccessKeySet used{};
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (!item || item->IsSeparator()) continue;
        wxString current = item->GetItemLabel();
        wxString updated = AddAccessKey(current, used);
        if (updated != current) item->SetItemLabel(updated);
        if (item->GetSubMenu()) AssignSubmenuAccessKeys(item->GetSubMenu());
    }
}

void AssignMenuAccessKeys(wxMenuBar* bar) {
    if (!bar) return;
    AccessKeySet titles{};
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        wxString current = bar->GetMenuLabel(i);
        wxString updated = AddAccessKey(current, titles);
        if (updated != current) bar->SetMenuLabel(i, updated);
        AssignSubmenuAccessKeys(bar->GetMenu(i));
    }
}

void AssignButtonAccessKeys(wxWindow* window) {
    if (!window) return;
    AccessKeySet used{};
    for (wxWindow* child : window->GetChildren()) {
        wxControl* labelled = nullptr;
        // Only buttons and check boxes take part; other controls neither get nor reserve a letter.
        if (auto* button = dynamic_cast<wxButton*>(child)) {
            labelled = button;
        } else if (auto* check = dynamic_cast<wxCheckBox*>(child)) {
            labelled = check;
        }
        if (labelled) {
            wxString current = labelled->GetLabel();
            wxString updated = AddAccessKey(current, used);
            if (updated != current) labelled->SetLabel(updated);
        }
    }
    for (wxWindow* child : window->GetChildren()) AssignButtonAccessKeys(child);
}

void SetDialogButtonLabels(wxDialog* dialog, const wxString& okLabel, const wxString& cancelLabel) {
    if (!dialog) return;
    AccessKeySet used{};
    auto label = [&](int id, const wxString& text) {
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
        if (!button) return;
        // The accessible name gets the plain text without the "(&X)" suffix; OK is labelled first,
        // so it has first pick of the letters.
        button->SetLabel(AddAccessKey(text, used));
        ApplyAccessibleName(button, text);
    };
    label(wxID_OK, okLabel);
    label(wxID_CANCEL, cancelLabel);
}
