#pragma once
// Speaking through the screen-reader library the user chose in the settings. Both libraries are
// loaded on first use from the program folder; a library that cannot be loaded is reported once per
// failure episode through the message box callback. GUI thread only.
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>

#include "speech/speech_bridge_abi.h"

// The folder of the running program file (no trailing separator); "." when it cannot be found.
std::string ProgramFolder();

// UTF-8 form of a path; empty in, empty out.
std::string WidePathToUtf8(const wxString& path);

// The log file handed to the RadAzIruzor library: "boyctrl.log" in the data folder (created when
// needed); empty when there is no data folder.
std::string DefaultBoyCtrlLogPath();

class SpeechEngines {
public:
    using MessageBoxFn = std::function<void(const wxString& caption, const wxString& text)>;
    using LogPathFn = std::function<std::string()>;

    static constexpr int32_t kEngineBoyCtrl = 0;
    static constexpr int32_t kEngineZdsr = 1;

    // showMessageBox is the frame's ShowMessageBox; programFolder is where the bridges are looked for.
    explicit SpeechEngines(MessageBoxFn showMessageBox, std::string programFolder = ProgramFolder(),
                           LogPathFn logPath = DefaultBoyCtrlLogPath);
    ~SpeechEngines();  // unloads both libraries
    SpeechEngines(const SpeechEngines&) = delete;
    SpeechEngines& operator=(const SpeechEngines&) = delete;

    void SpeakText(const wxString& text, bool interrupt);
    bool LoadBoyCtrl();
    bool LoadZdsrApi();
    void UnloadBoyCtrl();  // safe when not loaded
    void UnloadZdsrApi();  // safe when not loaded

    // Settings (ui_prefs.ini speech_engine and speech_use_independent_channel) and the flag that the
    // current failure has been shown; the settings code writes them directly.
    int32_t speechEngine = kEngineBoyCtrl;
    bool speechUseIndependentChannel = true;
    bool speechFailureReported = false;

    bool boyCtrlLoaded() const { return boyCtrlLoaded_; }
    bool zdsrLoaded() const { return zdsrLoaded_; }
    const std::string& programFolder() const { return programFolder_; }

private:
    void FailBoyCtrl();
    void FailZdsr();

    MessageBoxFn showMessageBox_;
    std::string programFolder_;
    LogPathFn logPath_;

    void* boyCtrlModule_ = nullptr;
    void* zdsrModule_ = nullptr;
    bool boyCtrlLoaded_ = false;
    bool zdsrLoaded_ = false;

    BoyCtrlInitializeU8Fn boyInitialize_ = nullptr;
    BoyCtrlSpeakU8Fn boySpeak_ = nullptr;
    BoyCtrlStopSpeakingFn boyStop_ = nullptr;
    BoyCtrlStopSpeakingExFn boyStopEx_ = nullptr;
    BoyCtrlPauseScreenReaderFn boyPause_ = nullptr;
    BoyCtrlUninitializeFn boyUninitialize_ = nullptr;

    ZdsrInitTtsFn zdsrInit_ = nullptr;
    ZdsrSpeakFn zdsrSpeak_ = nullptr;
    ZdsrStopSpeakFn zdsrStop_ = nullptr;
};
