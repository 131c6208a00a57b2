/*
 * Plays short sound cues through a replaceable SoundBackend. A cue name is resolved to a wave
 * file, first in the "sous" folder beside the program and then in "sous" under the working folder,
 * made absolute and handed to the backend. The default backend opens a libcanberra context on the
 * first play and remembers a failed open, so later plays stay silent without retrying. The
 * program-wide SoundCues sits in a function-local slot: AppSoundCues builds it on first use, and
 * ReplaceAppSoundCues swaps it out.
 */
#include "speech/sound_cues.h"

#include <canberra.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <atomic>

namespace {

class CanberraSoundBackend : public SoundBackend {
public:
    ~CanberraSoundBackend() override {
        if (context_) ca_context_destroy(context_);
    }

    void PlayFile(const std::string& path) override {
        if (!Open()) return;
        // Each cue gets its own id so that a new cue never cancels one still playing.
        static std::atomic<uint32_t> nextId{1};
        ca_context_play(context_, nextId++, CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_MEDIA_ROLE, "event",
                        nullptr);
    }

private:
    // Opens the context only on the first call. After one failure it returns false on every later
    // call without trying again, so a machine with no sound system pays that cost once.
    bool Open() {
        if (context_) return true;
        if (failed_) return false;
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            failed_ = true;
            return false;
        }
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "kelvane-quotes", nullptr);
        return true;
    }

    ca_context* context_ = nullptr;
    bool failed_ = false;
};

wxString DefaultProgramFolder() {
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    // An empty result makes FindSoundFile skip the program-folder candidates and look only under
    // the working folder.
    if (!exe.IsOk() || exe.GetFullName().empty()) return {};
    return exe.GetPath();
}

std::unique_ptr<SoundCues>& AppCuesSlot() {
    static std::unique_ptr<SoundCues> cues;
    return cues;
}

}  // namespace

std::unique_ptr<SoundBackend> MakeCanberraSoundBackend() { return std::make_unique<CanberraSoundBackend>(); }

SoundCues::SoundCues(std::unique_ptr<SoundBackend> backend, wxString programFolder)
    : backend_(std::move(backend)), programFolder_(std::move(programFolder)) {}

SoundCues::SoundCues() : SoundCues(MakeCanberraSoundBackend(), DefaultProgramFolder()) {}

wxString SoundCues::FindSoundFile(const wxString& name) const {
    wxArrayString candidates;
    if (!programFolder_.empty()) {
        // For folder /opt/kq and name "alert" the order is /opt/kq/sous/alert.wav,
        // /opt/kq/sous/alert.WAV, sous/alert.wav, sous/alert.WAV; the first file that exists wins.
        const wxString base = programFolder_ + wxFileName::GetPathSeparator() + "sous/" + name;
        candidates.Add(base + ".wav");
        candidates.Add(base + ".WAV");
    }
    candidates.Add("sous/" + name + ".wav");
    candidates.Add("sous/" + name + ".WAV");
    for (const wxString& c : candidates)
        if (wxFileName::FileExists(c)) return c;
    return {};
}

void SoundCues::PlaySoundCue(const wxString& name) {
    wxString path = FindSoundFile(name);
    // A cue asked for as "close_ap" falls back to the file of "close_app" when it has no file of
    // its own.
    if (path.empty() && name == "close_ap") path = FindSoundFile("close_app");
    // libcanberra reports a missing sound card and a missing file alike; the lookup above already
    // made sure the file is there.
    if (!path.empty()) PlaySoundFile(path);
}

void SoundCues::PlaySoundFile(const wxString& path) {
    if (path.empty() || !wxFileName::FileExists(path)) return;
    // The sound server does not share our working folder.
    wxFileName file(path);
    file.MakeAbsolute();
    backend_->PlayFile(file.GetFullPath().utf8_string());
}

SoundCues& AppSoundCues() {
    auto& slot = AppCuesSlot();
    if (!slot) slot = std::make_unique<SoundCues>();
    return *slot;
}

std::unique_ptr<SoundCues> ReplaceAppSoundCues(std::unique_ptr<SoundCues> cues) {
    // The old set is moved out before the new one goes in, so the caller receives it still alive.
    // Passing null makes the next AppSoundCues call build a fresh default set.
    auto previous = std::move(AppCuesSlot());
    AppCuesSlot() = std::move(cues);
    return previous;
}

wxString FindSoundFile(const wxString& name) { return AppSoundCues().FindSoundFile(name); }
void PlaySoundCue(const wxString& name) { AppSoundCues().PlaySoundCue(name); }
