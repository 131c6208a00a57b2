// The baseline: a wxWidgets program that only shows a frame; with --label the frame shows one Chinese
// label, so that the CJK font is loaded as in the program (the memory baseline).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>

class BareApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(1200, 800));
        if (argc > 1 && argv[1] == "--label") new wxStaticText(frame, wxID_ANY, wxString::FromUTF8("自选股"));
        frame->Show();
        return true;
    }
};
wxIMPLEMENT_APP(BareApp);
