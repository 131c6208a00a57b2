#pragma once
// Types that the main window's navigation, main lists and search members need; included by main_frame.h before the class.
