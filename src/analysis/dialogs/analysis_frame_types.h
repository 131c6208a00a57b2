#pragma once
// Types that the main window's analysis dialogs members need; included by main_frame.h before the class.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "analysis/bar_series_source.h"
#include "analysis/candle_patterns.h"
#include "analysis/indicator_defaults.h"
#include "analysis/indicator_engine.h"
#include "analysis/screener_logic.h"
#include "analysis/signal_scoring.h"

class wxWindow;

// One screening pass of the screener (an A-share and a Hong Kong request), shared by its two reply
// handlers on the GUI thread and freed with the last of them.
struct ScreenPassState {
    ScreenerScanSettings settings;
    std::vector<std::string> collected;
    int32_t pending = 2;
    bool failed = false;
};

// How the analysis dialogs ask for a file name to save to and show their message boxes; tests replace
// them. The save prompt answers an empty text when the user cancels.
using AnalysisSavePrompt =
    std::function<std::string(wxWindow* parent, const wxString& title, const wxString& defaultName)>;
using AnalysisMessageBox =
    std::function<void(wxWindow* parent, const wxString& caption, const wxString& text, bool warning)>;
