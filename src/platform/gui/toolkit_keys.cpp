#include "platform/gui/toolkit_keys.h"

#include <gtk/gtk.h>

void DisableToolkitMenuBarKey() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    // A value set by the program outranks the desktop's settings; an empty key means none.
    g_object_set(settings, "gtk-menu-bar-accel", "", nullptr);
}
