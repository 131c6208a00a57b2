#pragma once
// Types that the main window's market research views members need; included by main_frame.h before the class.
