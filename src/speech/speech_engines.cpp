/*
 * Loads the two screen-reader bridges from the program folder with dlopen, resolves their entry
 * points by name and speaks through the one that speechEngine selects. Once a Load call has
 * succeeded, later calls return at once. A failed load closes the library and clears every
 * function pointer through FailBoyCtrl or FailZdsr, so the next SpeakText starts again from
 * scratch. SpeakText hands UTF-8 to BoyCtrl and UTF-16 to ZDSR, and reports a failed load once
 * until a later load succeeds.
 */
#include "speech/speech_engines.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/data_folder.h"

namespace {

// Code points above U+FFFF become surrogate pairs. For example, U+1F600 gives v = 0xF600, high
// unit 0xD800 + 0x3D = 0xD83D and low unit 0xDC00 + 0x200 = 0xDE00.
std::u16string ToUtf16(const wxString& text) {
    std::u16string out;
    out.reserve(text.length());
    for (wxUniChar ch : text) {
        const uint32_t cp = ch.GetValue();
        if (cp >= 0x10000) {
            const uint32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

template <class Fn>
Fn Resolve(void* module, const char* name) {
    // Yields null when the library has no such symbol; the Load functions decide which nulls are
    // fatal.
    return reinterpret_cast<Fn>(dlsym(module, name));
}

std::string LibraryPath(const std::string& folder, const char* file) { return folder + "/" + file; }

}  // namespace

std::string ProgramFolder() {
    std::vector<char> buf(4096);
    // readlink does not NUL-terminate, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    const std::string path(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.find_last_of('/');
    // /opt/kq/app gives /opt/kq; /app gives an empty folder, which makes LibraryPath produce
    // /libBoyCtrl.so.
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash);
}

std::string WidePathToUtf8(const wxString& path) {
    if (path.empty()) return {};
    return path.utf8_string();
}

std::string DefaultBoyCtrlLogPath() {
    const std::string dir = GetAppDataDir(true);
    if (dir.empty()) return {};
    return dir + "/boyctrl.log";
}

SpeechEngines::SpeechEngines(MessageBoxFn showMessageBox, std::string programFolder, LogPathFn logPath)
    : showMessageBox_(std::move(showMessageBox)),
      programFolder_(std::move(programFolder)),
      logPath_(std::move(logPath)) {}

SpeechEngines::~SpeechEngines() {
    UnloadBoyCtrl();
    UnloadZdsrApi();
}

void SpeechEngines::FailBoyCtrl() {
    // Leaves boyCtrlLoaded_ alone; only UnloadBoyCtrl resets it.
    if (boyCtrlModule_) dlclose(boyCtrlModule_);
    boyCtrlModule_ = nullptr;
    boyInitialize_ = nullptr;
    boySpeak_ = nullptr;
    boyStop_ = nullptr;
    boyStopEx_ = nullptr;
    boyPause_ = nullptr;
    boyUninitialize_ = nullptr;
}

void SpeechEngines::FailZdsr() {
    if (zdsrModule_) dlclose(zdsrModule_);
    zdsrModule_ = nullptr;
    zdsrInit_ = nullptr;
    zdsrSpeak_ = nullptr;
    zdsrStop_ = nullptr;
}

bool SpeechEngines::LoadBoyCtrl() {
    if (boyCtrlLoaded_) return true;
    boyCtrlModule_ = dlopen(LibraryPath(programFolder_, kBoyCtrlLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!boyCtrlModule_) return false;
    boyInitialize_ = Resolve<BoyCtrlInitializeU8Fn>(boyCtrlModule_, "BoyCtrlInitializeU8");
    boySpeak_ = Resolve<BoyCtrlSpeakU8Fn>(boyCtrlModule_, "BoyCtrlSpeakU8");
    boyStop_ = Resolve<BoyCtrlStopSpeakingFn>(boyCtrlModule_, "BoyCtrlStopSpeaking");
    boyStopEx_ = Resolve<BoyCtrlStopSpeakingExFn>(boyCtrlModule_, "BoyCtrlStopSpeakingEx");
    boyPause_ = Resolve<BoyCtrlPauseScreenReaderFn>(boyCtrlModule_, "BoyCtrlPauseScreenReader");
    boyUninitialize_ = Resolve<BoyCtrlUninitializeFn>(boyCtrlModule_, "BoyCtrlUninitialize");
    // Only these four are required. A missing StopSpeakingEx or PauseScreenReader stays null, and
    // SpeakText skips it.
    if (!boyInitialize_ || !boySpeak_ || !boyStop_ || !boyUninitialize_) {
        FailBoyCtrl();
        return false;
    }
    // With no log path function, or one that returns an empty path, the load fails before the
    // library is initialized.
    const std::string logPath = WidePathToUtf8(wxString::FromUTF8(logPath_ ? logPath_() : std::string()));
    if (logPath.empty()) {
        FailBoyCtrl();
        return false;
    }
    if (boyInitialize_(logPath.c_str()) == 0) {
        boyCtrlLoaded_ = true;
        return true;
    }
    // Initialization reported failure, so the library is uninitialized before it is closed.
    boyUninitialize_();
    FailBoyCtrl();
    return false;
}

bool SpeechEngines::LoadZdsrApi() {
    if (zdsrLoaded_) return true;
    zdsrModule_ = dlopen(LibraryPath(programFolder_, kZdsrLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!zdsrModule_) return false;
    zdsrInit_ = Resolve<ZdsrInitTtsFn>(zdsrModule_, "InitTTS");
    zdsrSpeak_ = Resolve<ZdsrSpeakFn>(zdsrModule_, "Speak");
    zdsrStop_ = Resolve<ZdsrStopSpeakFn>(zdsrModule_, "StopSpeak");
    if (!zdsrInit_ || !zdsrSpeak_ || !zdsrStop_) {
        FailZdsr();
        return false;
    }
    const bool channel = speechUseIndependentChannel;
    // With the independent channel on, InitTTS gets channel type 1 and the name "API"; otherwise
    // it gets 0 and null. keyDownInterrupt is always 1.
    const int32_t result = zdsrInit_(channel ? 1 : 0, channel ? u"API" : nullptr, 1);
    if (result == 0) {
        zdsrLoaded_ = true;
        return true;
    }
    FailZdsr();
    return false;
}

void SpeechEngines::UnloadBoyCtrl() {
    // Every call is guarded by its pointer, so unloading a library that never loaded only clears
    // the state.
    if (boyStop_) boyStop_(1);
    if (boyUninitialize_) boyUninitialize_();
    FailBoyCtrl();
    boyCtrlLoaded_ = false;
}

void SpeechEngines::UnloadZdsrApi() {
    if (zdsrStop_) zdsrStop_();
    FailZdsr();
    zdsrLoaded_ = false;
}

void SpeechEngines::SpeakText(const wxString& text, bool interrupt) {
    // Blank texts are dropped before any library is touched; the text itself goes on unchanged.
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    if (trimmed.empty()) return;

    if (speechEngine == kEngineZdsr) {
        if (!LoadZdsrApi()) {
            // The box appears once; speechFailureReported stays set until a later load succeeds
            // and clears it.
            if (!speechFailureReported) {
                speechFailureReported = true;
                if (showMessageBox_)
                    showMessageBox_(wxString::FromUTF8("语音提示"),
                                    wxString::FromUTF8("当前选择的是争渡三方语音，但争渡语音初始化失败，请检查 "
                                                       "ZDSRAPI.dll 是否存在且可用。"));
            }
            return;
        }
        speechFailureReported = false;
        // The original text is converted, not the trimmed copy.
        const std::u16string wide = ToUtf16(text);
        zdsrSpeak_(wide.c_str(), interrupt);
        return;
    }

    if (!LoadBoyCtrl()) {
        if (!speechFailureReported) {
            speechFailureReported = true;
            if (showMessageBox_)
                showMessageBox_(wxString::FromUTF8("语音提示"),
                                wxString::FromUTF8("当前选择的是保益三方语音，但保益语音初始化失败，请检查 "
                                                   "BoyCtrl.dll 是否存在且可用。"));
        }
        return;
    }
    speechFailureReported = false;
    // Without the independent channel, interrupt has no effect on this path. With it, the channel
    // is stopped through StopSpeakingEx(8) and the screen reader is paused for 50 ms first, each
    // only when the library exports that entry point.
    if (interrupt && speechUseIndependentChannel) {
        if (boyStopEx_) boyStopEx_(8);
        if (boyPause_) boyPause_(50);
    }
    const std::string utf8 = text.utf8_string();
    boySpeak_(utf8.c_str(), speechUseIndependentChannel, 0, 1, 0);
}
