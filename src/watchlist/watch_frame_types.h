#pragma once
// Types that the main window's watch list, alerts and broadcast members need; included by main_frame.h before the class.
