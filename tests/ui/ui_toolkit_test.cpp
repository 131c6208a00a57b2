// The toolkit environment of the views' test program: the same one the shell's tests use (one
// application object, an active event loop, PumpEvents, PumpUntil and RunLater).
#include "app/gui_support_test.cpp"
