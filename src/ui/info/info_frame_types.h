#pragma once
// Types that the main window's news, announcements and company data members need; included by main_frame.h before the class.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/records.h"

// The announcement list's paging and the bodies read so far: one set for every announcements dialog
// the user opens; the bodies live as long as the main window.
struct InfoViewState {
    std::vector<AnnouncementItem> announcementItems;
    int32_t announcementPage = 1;
    int32_t announcementPageSize = 20;
    int32_t announcementPageCount = 0;
    std::unordered_map<std::string, std::string> announcementBodies;
};
