// Stand-in for the Zhengdu screen-reader API: the same entry points, speaking through
// speech-dispatcher.
#include <cstdint>

#include "speech_backend.h"

// extern "C" and default visibility keep these names unmangled and exported, so the program's
// lookup by name finds them.
#define KQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
bridge::Speaker& Speaker() {
    // Allocated once and never deleted, so the speaker stays usable even while statics are torn
    // down at exit.
    static bridge::Speaker* speaker = new bridge::Speaker("ZDSRAPI");
    return *speaker;
}
bool initialized = false;
}  // namespace

// The call is recorded before anything else, so a refused init still leaves its line. With
// KQ_BRIDGE_REFUSE_INIT it returns 1 before setting initialized, and Speak and StopSpeak then only
// record.
KQ_EXPORT int32_t InitTTS(int32_t channelType, const char16_t* channelName, int32_t keyDownInterrupt) {
    const std::string name = bridge::Utf16ToUtf8(channelName);
    bridge::Record("InitTTS", {bridge::Arg::Number(channelType),
                               bridge::Arg::Text(channelName ? name.c_str() : nullptr),
                               bridge::Arg::Number(keyDownInterrupt)});
#ifdef KQ_BRIDGE_REFUSE_INIT
    return 1;
#endif
    initialized = true;
    if (!bridge::Recording()) Speaker().Connect();
    return 0;
}

KQ_EXPORT int32_t Speak(const char16_t* text, bool interrupt) {
    const std::string utf8 = bridge::Utf16ToUtf8(text);
    bridge::Record("Speak", {bridge::Arg::Text(text ? utf8.c_str() : nullptr), bridge::Arg::Number(interrupt)});
    // The result is 0 even when the text is dropped; the call has already been recorded either
    // way.
    if (!initialized || !text || bridge::Recording()) return 0;
    Speaker().Say(utf8, interrupt);  // interrupt: cancel, then speak
    return 0;
}

KQ_EXPORT void StopSpeak() {
    bridge::Record("StopSpeak", {});
    if (initialized && !bridge::Recording()) Speaker().Cancel();
}
