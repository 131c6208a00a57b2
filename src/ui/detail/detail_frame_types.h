#pragma once
// Types that the main window's quote detail view members need; included by main_frame.h before the class.
#include <cstdint>

// Whether the instrument of an open detail dialog is in the cloud watchlist; decides its watch row.
enum class DetailWatchActionState : int32_t { Checking = 0, NotWatched = 1, Watched = 2 };
