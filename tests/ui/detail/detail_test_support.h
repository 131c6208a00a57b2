/*
 * Provides helpers for the detail-view GUI tests. A FrameTest fixture turns on speech recording,
 * and further helpers find shown dialogs and nested child windows, send synthetic keys, read list
 * contents and save screenshots. A test finds the detail dialog with FindDialog, reaches its
 * controls through FindChild or FindNamed, drives them with SendKey, and reads the results back
 * through ListColumn or RowTexts.
 */
#pragma once
// A main frame talking to the stand-in service, with speech recorded through the bridges' recording
// mode, and helpers that find the detail view's windows and drive them.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include "app/frame_fixture.h"
#include "speech/speech_engines.h"
#include "speech/utf8_text.h"
#include "standin/standin_server.h"
#include "support/loopback_server.h"
#include "ui/detail/market_chart_panel.h"
#include "watchlist/watch_list_control.h"

namespace detail_test {

inline StockItem Stock(const std::string& name, const std::string& code, const std::string& market) {
    return StockItem{name, code, market};
}

class DetailTest : public FrameTest {
protected:
    // Turns on speech recording for every test built on this fixture, so what was spoken can be
    // checked afterwards.
    DetailTest() { recordSpeech = true; }
};

// The shown dialog of the main window with this title.
inline wxDialog* FindDialog(wxWindow* parent, const char* title) {
    // The loop does not stop at a match, so with several matching dialogs the last one in
    // wxTopLevelWindows wins. The result is nullptr when none is shown.
    wxDialog* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* d = dynamic_cast<wxDialog*>(w);
        if (d && d->GetParent() == parent && d->IsShown() && d->GetTitle() == U(title)) found = d;
    }
    return found;
}

template <class T>
T* FindChild(wxWindow* root, const std::function<bool(T*)>& accept = {}) {
    // The search is depth-first: a matching child is returned before its own descendants are
    // searched. An empty accept takes the first window of type T.
    for (wxWindow* child : root->GetChildren()) {
        if (auto* t = dynamic_cast<T*>(child); t && (!accept || accept(t))) return t;
        if (T* inner = FindChild<T>(child, accept)) return inner;
    }
    return nullptr;
}

template <class T>
T* FindNamed(wxWindow* root, const char* name) {
    return FindChild<T>(root, [name](T* t) { return t->GetName() == U(name); });
}

inline void SendKey(wxWindow* target, int key) {
    // Sent as a char hook event straight to the target, with only the key code set and no
    // modifiers.
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetEventObject(target);
    target->ProcessWindowEvent(event);
}

inline std::vector<std::string> ListColumn(wxListCtrl* list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, column).utf8_string());
    return out;
}

inline std::vector<std::string> RowTexts(const WatchListControl* list) {
    std::vector<std::string> out;
    for (const WatchListRow& row : list->rows) out.push_back(row.text);
    return out;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line == text) return true;
    }
    return false;
}

inline bool ContainsPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// A PNG of the window as shown, under build/artifacts.
inline void SavePicture(wxWindow* window, const std::string& name) {
    // Reads the pixels through GDK, so the window must be realized on GTK; a null GDK window ends
    // the helper through the assertion.
    GdkWindow* gdk = gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
    ASSERT_NE(gdk, nullptr);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk), gdk_window_get_height(gdk));
    ASSERT_NE(shot, nullptr);
    const std::string dir = std::string(KQ_BIN_DIR) + "/../artifacts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(gdk_pixbuf_save(shot, (dir + "/" + name).c_str(), "png", nullptr, nullptr));
    g_object_unref(shot);
    EXPECT_GT(std::filesystem::file_size(dir + "/" + name), 10000u);
}

}  // namespace detail_test
