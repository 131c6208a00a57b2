// The toolkit environment of this test program: the same as the shell's tests use.
#include "../app/gui_support_test.cpp"
