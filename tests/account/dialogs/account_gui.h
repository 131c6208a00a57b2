#pragma once
// A main frame on a scratch data folder whose API family points at the in-memory account service on a
// loopback HTTPS server, and the helpers that find and drive the account dialogs while they run modally.
#include <gtk/gtk.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/frame_fixture.h"
#include "core/endpoints.h"
#include "support/account_server.h"
#include "support/loopback_server.h"

inline constexpr const char* kDemoPhone = "13800138000";
inline constexpr const char* kDemoPassword = "demo1234";

class AccountFrameTest : public FrameTest {
protected:
    void SetUp() override {
        accounts.AddUser(kDemoPhone, kDemoPassword, "演示用户", "演示");
        // The account calls go to this service; everything else the frame asks of the API family
        // (the instrument lists it loads as it opens) is answered from the stand-in's fixtures.
        server.HandleOthers([this](const RecordedRequest& r) {
            if (std::optional<ScriptedReply> reply = accounts.Answer(r)) return *reply;
            return StandinServer::FixtureReply(standin.fixturesDir(), "api", r);
        });
        FrameTest::SetUp();
        CaptureBoxes();
    }

    // Closes the frame and builds a new one on the same data folder: the program's next start.
    void Restart() {
        if (frameRef) frameRef->Destroy();
        PumpUntil([this] { return !frameRef; }, 3000);
        boxes.clear();
        frame = new MainFrame();
        frameRef = frame;
        frame->statusLine->SetModalBox([this](wxWindow*, const wxString& caption, const wxString& text) {
            boxes.push_back((caption + ": " + text).utf8_string());
            if (onBox) onBox();
        });
        frame->Show();
        PumpEvents(100);
    }
    void CaptureBoxes() {
        frame->statusLine->SetModalBox([this](wxWindow*, const wxString& caption, const wxString& text) {
            boxes.push_back((caption + ": " + text).utf8_string());
            if (onBox) onBox();
        });
    }

    std::string LoginFile() const {
        std::ifstream in(DataFile("login_prefs.ini"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool HasBox(const std::string& text) const {
        for (const std::string& b : boxes)
            if (b == text) return true;
        return false;
    }
    // Logs in with the demo account through the frame's own login and waits for it.
    void LogIn(bool remember, bool autoLogin, const char* password = kDemoPassword) {
        frame->StartLogin(kDemoPhone, password, remember, autoLogin);
        ASSERT_TRUE(PumpUntil([this] { return frame->loggedIn; }, 8000)) << StatusText();
    }
    // Requests of the account and watchlist API.
    size_t AccountRequests() const {
        size_t n = 0;
        for (const RecordedRequest& r : server.Requests())
            if (r.path.rfind("/api/v1/", 0) == 0) ++n;
        return n;
    }
    size_t RequestsTo(const std::string& path) const {
        size_t n = 0;
        for (const RecordedRequest& r : server.Requests())
            if (r.path == path) ++n;
        return n;
    }

    LoopbackServer server{LoopbackServer::Tls::Trusted};
    ScopedConfig config{service::kApi, server};
    AccountServer accounts;
    std::function<void()> onBox;
};

// The running modal dialog with this title; null when there is none (a closed one waiting for its
// deletion does not count).
inline wxDialog* FindDialog(const char* title) {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* d = dynamic_cast<wxDialog*>(w);
        if (d && d->IsShown() && d->IsModal() && !d->IsBeingDeleted() && d->GetTitle() == wxString::FromUTF8(title))
            return d;
    }
    return nullptr;
}

template <class T>
void CollectWindows(wxWindow* parent, std::vector<T*>& out) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
        CollectWindows(child, out);
    }
}
template <class T>
std::vector<T*> Windows(wxWindow* parent) {
    std::vector<T*> out;
    CollectWindows(parent, out);
    return out;
}
// Text fields in creation order.
inline std::vector<wxTextCtrl*> Fields(wxWindow* dialog) { return Windows<wxTextCtrl>(dialog); }

// The button whose label starts with this text (labels may carry an access key after it).
inline wxButton* FindButton(wxWindow* dialog, const char* label) {
    for (wxButton* b : Windows<wxButton>(dialog))
        if (b->GetLabel().StartsWith(wxString::FromUTF8(label))) return b;
    return nullptr;
}
inline void Click(wxButton* button) {
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}
inline void Type(wxTextCtrl* field, const char* text) { field->ChangeValue(wxString::FromUTF8(text)); }
inline void EndDialog(wxDialog* dialog, int code = wxID_CANCEL) {
    if (dialog && dialog->IsModal()) dialog->EndModal(code);
}

// The accessible names of the focus stops, in tree order.
inline void CollectStopNames(GtkWidget* widget, std::vector<std::string>& out) {
    if (!gtk_widget_get_visible(widget)) return;
    if (gtk_widget_get_can_focus(widget)) {
        const char* name = atk_object_get_name(gtk_widget_get_accessible(widget));
        out.push_back(name ? name : "");
    }
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next) CollectStopNames(GTK_WIDGET(c->data), out);
        g_list_free(children);
    }
}
inline std::vector<std::string> FocusStopNames(wxWindow* top) {
    std::vector<std::string> out;
    CollectStopNames(static_cast<GtkWidget*>(top->GetHandle()), out);
    return out;
}
