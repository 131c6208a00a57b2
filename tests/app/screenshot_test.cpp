// A picture of the main window, kept in build/artifacts so the layout can be looked at.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <set>

#include "frame_fixture.h"

namespace {

TEST_F(FrameTest, ScreenshotOfTheMainWindow) {
    frame->SetSize(1200, 800);
    frame->Raise();
    PumpEvents(500);
    GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(frame->GetHandle()));
    ASSERT_NE(window, nullptr);
    const int width = gdk_window_get_width(window), height = gdk_window_get_height(window);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
    ASSERT_NE(shot, nullptr);
    const std::string dir = std::string(KQ_BIN_DIR) + "/../artifacts";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/main_window.png";
    ASSERT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr));

    // The page background shows, and text is drawn on it (many distinct colours from glyph edges).
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    std::set<uint32_t> colours;
    bool background = false;
    for (int y = 0; y < gdk_pixbuf_get_height(shot); y += 2) {
        for (int x = 0; x < gdk_pixbuf_get_width(shot); x += 2) {
            const guchar* p = pixels + y * stride + x * channels;
            colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
            if (p[0] == 231 && p[1] == 236 && p[2] == 242) background = true;
        }
    }
    g_object_unref(shot);
    EXPECT_TRUE(background);
    EXPECT_GT(colours.size(), 50u);
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

}  // namespace
