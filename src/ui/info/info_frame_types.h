#pragma once
// Types that the main window's news, announcements and company data members need; included by main_frame.h before the class.
