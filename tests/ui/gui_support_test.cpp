// The toolkit environment of the shared GUI test program of the views (its name ends in _test so that
// the test glob builds it): the same application object and event helpers as the shell's tests.
#include "app/gui_support_test.cpp"
