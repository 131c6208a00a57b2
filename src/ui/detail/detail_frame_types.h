#pragma once
// Types that the main window's quote detail view members need; included by main_frame.h before the class.
