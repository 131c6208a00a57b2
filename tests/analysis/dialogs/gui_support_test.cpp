// The toolkit environment of this test program: the same one the shell's GUI tests use.
#include "app/gui_support_test.cpp"
