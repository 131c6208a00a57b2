#pragma once
// Short wave files that mark events a blind user cannot see. A cue "name" is the file
// sous/<name>.wav beside the program, else in the working folder. Missing files and a missing sound
// system are silent. GUI thread only.
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

// Plays one file asynchronously; the call returns at once.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual void PlayFile(const std::string& path) = 0;
};

// libcanberra; silent when the sound system cannot be opened.
std::unique_ptr<SoundBackend> MakeCanberraSoundBackend();

// Remembers the files it was asked to play (tests of any subsystem).
class RecordingSoundBackend : public SoundBackend {
public:
    void PlayFile(const std::string& path) override { played.push_back(path); }
    std::vector<std::string> played;
};

class SoundCues {
public:
    // programFolder: where "sous" is looked for first (the program file's folder by default).
    explicit SoundCues(std::unique_ptr<SoundBackend> backend, wxString programFolder);
    SoundCues();

    wxString FindSoundFile(const wxString& name) const;
    void PlaySoundCue(const wxString& name);
    // Plays one given file (the price alerts' own files); silent when it does not exist.
    void PlaySoundFile(const wxString& path);

    SoundBackend& backend() { return *backend_; }

private:
    std::unique_ptr<SoundBackend> backend_;
    wxString programFolder_;
};

// The program's one set of cues (created on first use) and the free functions over it that the
// frame and the views call.
SoundCues& AppSoundCues();
// Replaces the program's cues (tests); returns the previous set.
std::unique_ptr<SoundCues> ReplaceAppSoundCues(std::unique_ptr<SoundCues> cues);
wxString FindSoundFile(const wxString& name);
void PlaySoundCue(const wxString& name);
