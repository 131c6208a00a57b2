// The toolkit environment of the views' test program: the same one the shell's tests use.
#include "app/gui_support_test.cpp"
