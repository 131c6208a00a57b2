#pragma once
// The application object: failure handlers, command line, single instance with hand-over to a
// running instance, the Chinese locale, the main window and the start-up cue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/snglinst.h>
#include <wx/intl.h>

#include "app/command_line.h"
#include "platform/gui/instance_handover.h"

class InstanceHandoverServer;
class MainFrame;

inline constexpr const char* kSingleInstanceName = "KelvaneQuotes.SingleInstance";

class KelvaneApp : public wxApp {
public:
    KelvaneApp();
    ~KelvaneApp() override;

    bool OnInit() override;
    void OnFatalException() override {}
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    void OnUnhandledException() override {}
    bool OnExceptionInMainLoop() override;

    // Releases the single-instance lock and stops answering second starts (the frame starts closing).
    void ReleaseInstanceLock();

    const StartupOptions& options() const { return startup; }

private:
    void StartHandoverServer();

    std::unique_ptr<wxSingleInstanceChecker> checker;
    std::unique_ptr<wxLocale> locale;
    StartupOptions startup;
    std::unique_ptr<InstanceHandoverServer> handover;
    MainFrame* mainFrame = nullptr;
};

// The folder that holds the single-instance lock and the hand-over socket beside it.
wxString SingleInstanceLockDir();
std::string HandoverSocketPathForLock();

// Delivers hand-over messages to the frame on the GUI thread, while its lifetime token lives and it
// is not closing; the sender receives the message's result.
std::function<int64_t(const HandoverMessage&, const std::atomic<bool>&)> MakeFrameMessageHandler(
    MainFrame* frame);
