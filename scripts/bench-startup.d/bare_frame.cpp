// The baseline: a wxWidgets program that only shows a frame; with --label the frame holds one static text
// in Chinese, so that a CJK face is loaded as in any window of the program.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>

class BareApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(1200, 800));
        if (argc > 1 && argv[1] == "--label") new wxStaticText(frame, wxID_ANY, wxString::FromUTF8("行情"));
        frame->Show();
        return true;
    }
};
wxIMPLEMENT_APP(BareApp);
