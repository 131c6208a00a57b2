// The baseline: a wxWidgets program that only shows a frame.
#include <wx/app.h>
#include <wx/frame.h>

class BareApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(1200, 800));
        frame->Show();
        return true;
    }
};
wxIMPLEMENT_APP(BareApp);
