#pragma once
// Types that the main window's analysis dialogs members need; included by main_frame.h before the class.
