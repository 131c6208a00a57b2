#include "platform/gui/toolkit_keys.h"

#include <gtk/gtk.h>
#include <wx/window.h>

void DisableToolkitMenuBarKey() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    // A value set by the program outranks the desktop's settings; an empty key means none.
    g_object_set(settings, "gtk-menu-bar-accel", "", nullptr);
}

namespace {

void OnMoveFocus(GtkWindow* window, GtkDirectionType direction, gpointer) {
    switch (direction) {
        case GTK_DIR_UP:
        case GTK_DIR_DOWN:
        case GTK_DIR_LEFT:
        case GTK_DIR_RIGHT:
            g_signal_stop_emission_by_name(window, "move-focus");
            break;
        default:
            break;
    }
}

// A field whose caret cannot go further asks this first and moves the focus when it says no.
gboolean OnKeynavFailed(GtkWidget*, GtkDirectionType direction, gpointer) {
    return direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD;
}

void KeepFieldsFromMovingFocus(GtkWidget* widget, gpointer) {
    if (GTK_IS_ENTRY(widget)) g_signal_connect(widget, "keynav-failed", G_CALLBACK(OnKeynavFailed), nullptr);
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), KeepFieldsFromMovingFocus, nullptr);
}

}  // namespace

void KeepArrowKeysFromMovingFocus(wxWindow* topLevel) {
    GtkWidget* widget = topLevel ? static_cast<GtkWidget*>(topLevel->GetHandle()) : nullptr;
    if (!widget || !GTK_IS_WINDOW(widget)) return;
    g_signal_connect(widget, "move-focus", G_CALLBACK(OnMoveFocus), nullptr);
    KeepFieldsFromMovingFocus(widget, nullptr);
}
