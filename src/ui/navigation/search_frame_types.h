#pragma once
// Types that the main window's search and market list dialog members need; included by main_frame.h before the class.
#include <wx/arrstr.h>
