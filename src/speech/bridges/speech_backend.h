#pragma once
// What the two screen-reader bridges share: the speech-dispatcher connection and the call recording.
// The connection is opened once, on a thread of its own, and kept for the life of the process (the
// bridge libraries are never unmapped), so no call of the program waits on the speech daemon.
#include <string>
#include <vector>

namespace bridge {

// A text argument for the call record; null pointers are recorded as null.
struct Arg {
    static Arg Text(const char* utf8);
    static Arg Number(long long value);
    std::string rendered;
};

// True when the calls are recorded to the file named by the record variable instead of spoken.
bool Recording();
// Appends "entry<TAB>arg<TAB>arg..." to the record file.
void Record(const char* entry, const std::vector<Arg>& args);

class Speaker {
public:
    explicit Speaker(const char* connectionName);
    // Starts connecting unless a connection exists or is on its way; a failed attempt is retried.
    // Texts said while the daemon is unreachable are dropped.
    void Connect();
    void Say(const std::string& utf8, bool interrupt);
    void Cancel();

private:
    struct State;
    State* state_;  // shared with the connection thread; never freed
};

std::string Utf16ToUtf8(const char16_t* text);

}  // namespace bridge
