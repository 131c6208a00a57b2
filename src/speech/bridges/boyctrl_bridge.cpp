// Stand-in for the RadAzIruzor control library: the same entry points, speaking through
// speech-dispatcher.
#include <cstdint>

#include "speech_backend.h"

#define KQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
bridge::Speaker& Speaker() {
    static bridge::Speaker* speaker = new bridge::Speaker("BoyCtrl");
    return *speaker;
}
bool initialized = false;
}  // namespace

KQ_EXPORT int32_t BoyCtrlInitializeU8(const char* logPathUtf8) {
    bridge::Record("BoyCtrlInitializeU8", {bridge::Arg::Text(logPathUtf8)});
#ifdef KQ_BRIDGE_REFUSE_INIT
    return 1;
#endif
    if (!logPathUtf8 || !*logPathUtf8) return 2;
    initialized = true;
    if (!bridge::Recording()) Speaker().Connect();
    return 0;
}

KQ_EXPORT int32_t BoyCtrlSpeakU8(const char* textUtf8, bool independentChannel, int32_t arg3, int32_t arg4,
                                 int32_t arg5) {
    bridge::Record("BoyCtrlSpeakU8", {bridge::Arg::Text(textUtf8), bridge::Arg::Number(independentChannel),
                                      bridge::Arg::Number(arg3), bridge::Arg::Number(arg4),
                                      bridge::Arg::Number(arg5)});
    if (!initialized || !textUtf8 || bridge::Recording()) return 0;
    // Interrupting is the caller's business (StopSpeakingEx before this call).
    Speaker().Say(textUtf8, false);
    return 0;
}

KQ_EXPORT int32_t BoyCtrlStopSpeaking(int32_t arg) {
    bridge::Record("BoyCtrlStopSpeaking", {bridge::Arg::Number(arg)});
    if (initialized && !bridge::Recording()) Speaker().Cancel();
    return 0;
}

#ifndef KQ_BRIDGE_WITHOUT_OPTIONAL
KQ_EXPORT int32_t BoyCtrlStopSpeakingEx(int32_t arg) {
    bridge::Record("BoyCtrlStopSpeakingEx", {bridge::Arg::Number(arg)});
    if (initialized && !bridge::Recording()) Speaker().Cancel();
    return 0;
}

// The screen reader itself speaks through the same daemon with its own priorities, and our texts
// go out with a priority that pending screen-reader text yields to, so there is nothing to pause.
KQ_EXPORT int32_t BoyCtrlPauseScreenReader(int32_t millis) {
    bridge::Record("BoyCtrlPauseScreenReader", {bridge::Arg::Number(millis)});
    return 0;
}
#endif

KQ_EXPORT void BoyCtrlUninitialize() {
    bridge::Record("BoyCtrlUninitialize", {});
    if (initialized && !bridge::Recording()) Speaker().Cancel();
    initialized = false;
}
