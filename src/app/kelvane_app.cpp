/*
 * Startup and single-instance handling for the application. OnInit installs the failure handlers
 * and lets the base class parse the command line into StartupOptions. It then either hands a show
 * message to a running instance and quits, or becomes the instance: it clears stale state temp
 * files, sets the locale, opens MainFrame and starts the hand-over server. The server passes each
 * incoming message to the frame on the GUI thread through MakeFrameMessageHandler.
 */
#include "app/kelvane_app.h"

#include <chrono>
#include <exception>
#include <future>

#include <wx/cmdline.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/main_frame.h"
#include "app/state_files.h"
#include "platform/gui/atk_bridge.h"
#include "platform/gui/crash_handlers.h"
#include "platform/gui/instance_handover.h"
#include "speech/sound_cues.h"

KelvaneApp::KelvaneApp() = default;

KelvaneApp::~KelvaneApp() {
    if (handover) handover->Stop();
}

wxString SingleInstanceLockDir() {
    // wxSingleInstanceChecker puts its lock into the home folder when given no path.
    return wxGetHomeDir();
}

void KelvaneApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    DeclareStartupOptions(parser);
}

bool KelvaneApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (!wxApp::OnCmdLineParsed(parser)) return false;
    ReadStartupOptions(parser, startup);
    return true;
}

bool KelvaneApp::OnExceptionInMainLoop() {
    // The exception is dropped and the main loop ends; the program exits.
    return false;
}

bool KelvaneApp::OnInit() {
    InstallCrashHandlers();
    wxHandleFatalExceptions(true);
    std::set_terminate(TerminateHandler);
    // The base OnInit parses the command line, so startup holds the parsed options only from here
    // on.
    if (!wxApp::OnInit()) return false;

    checker = std::make_unique<wxSingleInstanceChecker>();
    checker->Create(kSingleInstanceName, wxEmptyString);
    if (checker->IsAnotherRunning()) {
        HandoverMessage message;
        message.message = kMessageShow;
        message.wParam = startup.hostReaderHwnd;
        message.lParam = startup.autoStart ? 1 : 0;
        // The running instance receives the host window handle and the auto-start flag. Either way
        // this process returns false and ends; it shows an information box only when the message
        // could not be delivered.
        if (SendHandoverMessage(HandoverSocketPathForLock(), message, nullptr) != HandoverSend::Delivered) {
            wxMessageDialog box(nullptr, wxString::FromUTF8("程序已在运行，请勿重复打开。"), wxString::FromUTF8("提示"),
                                wxOK | wxICON_INFORMATION);
            box.SetOKLabel(wxString::FromUTF8("确定"));
            box.ShowModal();
        }
        return false;
    }
    // Only now is this the one instance: no other one can be in the middle of a save.
    RemoveStaleStateTempFiles();

    locale = std::make_unique<wxLocale>();
    // The toolkit on Linux needs the locale name spelled out; given empty it refuses at once.
    if (!locale->Init("zh_CN", wxEmptyString, "zh_CN")) {
        locale->Init(wxLANGUAGE_CHINESE_SIMPLIFIED, wxLOCALE_LOAD_DEFAULT);
    }
    wxInitAllImageHandlers();
    atk_bridge::Install();

    // The toolkit destroys the frame as a top-level window, so only a plain pointer is kept. The
    // server starts after the frame because its handler needs the frame.
    mainFrame = new MainFrame();
    mainFrame->Show();
    StartHandoverServer();
    PlaySoundCue("load_window");
    return true;
}

std::string HandoverSocketPathForLock() {
    return HandoverSocketPath(SingleInstanceLockDir().utf8_string(), kSingleInstanceName);
}

std::function<int64_t(const HandoverMessage&, const std::atomic<bool>&)> MakeFrameMessageHandler(MainFrame* frame) {
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    // Runs on the server's thread; the message itself runs on the GUI thread.
    return [frame, token](const HandoverMessage& message, const std::atomic<bool>& stopping) {
        // The promise is shared so that the queued GUI call can still set it after this thread has
        // stopped waiting.
        auto result = std::make_shared<std::promise<int64_t>>();
        std::future<int64_t> future = result->get_future();
        wxTheApp->CallAfter([frame, token, message, result] {
            int64_t value = 0;
            if (!token.expired() && !frame->IsClosing()) {
                value = frame->HandleInstanceMessage(message.message, message.wParam, message.lParam);
            }
            result->set_value(value);
        });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // The wait polls in 50 ms steps so a stopping server ends it at once. A stop, the 3 s
        // deadline or a closed frame all answer 0.
        while (!stopping.load() && std::chrono::steady_clock::now() < deadline) {
            if (future.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) return future.get();
        }
        return int64_t{0};
    };
}

void KelvaneApp::StartHandoverServer() {
    handover = std::make_unique<InstanceHandoverServer>();
    handover->Start(HandoverSocketPathForLock(), MakeFrameMessageHandler(mainFrame));
}

// Once the checker is gone, a new start finds no running instance and becomes one itself.
void KelvaneApp::ReleaseInstanceLock() {
    if (handover) handover->Stop();
    checker.reset();
}
