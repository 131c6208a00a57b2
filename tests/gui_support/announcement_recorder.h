#pragma once
// What the program hands the screen reader to read out, on its way to the platform's publisher.
#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

#include "speech/accessible.h"

class AnnouncementRecorder : public AccessiblePublisher {
public:
    AnnouncementRecorder() : inner_(SetAccessiblePublisher(this)) {}
    ~AnnouncementRecorder() override { SetAccessiblePublisher(inner_); }
    AnnouncementRecorder(const AnnouncementRecorder&) = delete;
    AnnouncementRecorder& operator=(const AnnouncementRecorder&) = delete;

    void PublishWindow(wxWindow* window, bool publishName) override {
        if (inner_) inner_->PublishWindow(window, publishName);
    }
    void ForgetWindow(wxWindow* window) override {
        if (inner_) inner_->ForgetWindow(window);
    }
    void Announce(wxWindow* source, const wxString& text) override {
        announced.emplace_back(source, text.utf8_string());
        if (inner_) inner_->Announce(source, text);
    }
    void PassEvent(int eventType, wxWindow* window, int childId) override {
        if (inner_) inner_->PassEvent(eventType, window, childId);
    }

    // True when some announcement ends with the text (the status line may put the server state first).
    bool AnnouncedEnding(const std::string& text) const {
        for (const auto& entry : announced) {
            const std::string& said = entry.second;
            if (said.size() >= text.size() && said.compare(said.size() - text.size(), text.size(), text) == 0)
                return true;
        }
        return false;
    }

    std::vector<std::pair<wxWindow*, std::string>> announced;

private:
    AccessiblePublisher* inner_;
};
