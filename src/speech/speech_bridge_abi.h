#pragma once
// Entry points of the two screen-reader bridges. The program loads them from its own folder at run
// time and resolves every entry point by name, so these declarations are the whole contract between
// the program and the bridges. Texts are NUL-terminated; "wide" texts are UTF-16.
#include <cstdint>

extern "C" {
// libBoyCtrl.so
typedef int32_t (*BoyCtrlInitializeU8Fn)(const char* logPathUtf8);  // 0 = ready
typedef int32_t (*BoyCtrlSpeakU8Fn)(const char* textUtf8, bool independentChannel, int32_t arg3,
                                    int32_t arg4, int32_t arg5);
typedef int32_t (*BoyCtrlStopSpeakingFn)(int32_t arg);
typedef int32_t (*BoyCtrlStopSpeakingExFn)(int32_t arg);       // optional
typedef int32_t (*BoyCtrlPauseScreenReaderFn)(int32_t millis);  // optional
typedef void (*BoyCtrlUninitializeFn)();

// libZDSRAPI.so
typedef int32_t (*ZdsrInitTtsFn)(int32_t channelType, const char16_t* channelName,
                                 int32_t keyDownInterrupt);  // 0 = ready
typedef int32_t (*ZdsrSpeakFn)(const char16_t* text, bool interrupt);
typedef void (*ZdsrStopSpeakFn)();
}

// File names of the bridges in the program folder.
inline constexpr const char* kBoyCtrlLibraryName = "libBoyCtrl.so";
inline constexpr const char* kZdsrLibraryName = "libZDSRAPI.so";

// When this variable names a file, both bridges append one line per call to it (entry point and
// arguments, tab-separated, texts escaped) and leave speech-dispatcher alone. Used by the tests.
inline constexpr const char* kSpeechRecordEnv = "KQ_SPEECH_RECORD";
