#pragma once
// Types that the main window's login and account members need; included by main_frame.h before the class.
