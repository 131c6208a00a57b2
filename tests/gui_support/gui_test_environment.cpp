// Linked into every GUI test program. The ATK bridge publishes the accessible objects, as the
// program registers it at start-up. A warning or critical message of the toolkit or its libraries
// (GTK, GDK, GLib's object system, ATK, Pango...) fails the test that was running when it was printed:
// such a message means a widget misbehaves (for example a dialog too small for its labels) even
// when everything the test looks at seems right.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/atk_bridge.h"
#include "speech/accessible.h"

namespace {

GLogWriterOutput WriteLogEntry(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
        std::string domain, message;
        for (gsize i = 0; i < count; ++i) {
            const std::string key = fields[i].key;
            const auto* value = static_cast<const char*>(fields[i].value);
            if (!value) continue;
            const std::string text = fields[i].length < 0 ? std::string(value) : std::string(value, fields[i].length);
            if (key == "GLIB_DOMAIN") domain = text;
            if (key == "MESSAGE") message = text;
        }
        ADD_FAILURE() << "the toolkit printed " << domain << (level & G_LOG_LEVEL_WARNING ? "-WARNING: " : "-CRITICAL: ")
                      << message;
    }
    return g_log_writer_default(level, fields, count, data);
}

struct Environment {
    // Set before the toolkit starts; the writer sees every message, structured or not.
    Environment() {
        g_log_set_writer_func(WriteLogEntry, nullptr, nullptr);
        SetAccessiblePublisher(&atk_bridge::Publisher());
    }
};

const Environment environment;

}  // namespace
