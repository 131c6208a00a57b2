// The toolkit environment of this test program: the GUI tests' shared application object and event pumps.
#include "app/gui_support_test.cpp"
