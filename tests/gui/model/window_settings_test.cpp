/*
 * Checks that the window's settings survive being written as text and read back, and that damaged
 * text does no more harm than it must. Reading starts from the defaults and takes each line by
 * itself, so a line that fails is dropped alone.
 */
#include "gui/model/window_settings.h"

#include <gtest/gtest.h>

#include "gui/model/window_geometry.h"

namespace gui {
namespace {

WindowSettings changed() {
    WindowSettings settings;
    settings.placement = WindowPlacement{-8, 20, 1300, 800};
    settings.maximized = true;
    settings.columnWidths = {70, 400, 90, 90, 90, 60, 90, 10};
    // An order has to name each of the eight columns, 0 to 7, exactly once.
    settings.columnOrder = {1, 0, 2, 3, 4, 5, 7, 6};
    settings.sortColumn = Column::Size;
    settings.ascending = false;
    settings.paneHeight = 150;
    settings.messagesPercent = 45;
    settings.previewShown = true;
    settings.previewWidth = 280;
    return settings;
}

TEST(WindowSettings, TextReadsBackAsWritten) {
    for (const WindowSettings& settings : {WindowSettings{}, changed()}) {
        EXPECT_EQ(WindowSettings::fromText(settings.text()), settings) << settings.text();
    }
    EXPECT_EQ(WindowSettings{}.text().find("window="), std::string::npos);  // the first size is not stored
}

// Each bad line leaves its own default and the good lines around it.
TEST(WindowSettings, GarbledLinesKeepTheirDefaults) {
    const WindowSettings defaults;
    // Among the reasons for refusal: a wrong count of numbers, a window of zero width, a column
    // named twice or beyond 7, a number too large, and trailing letters.
    const std::vector<std::string> bad = {
        "window=1,2,3",
        "window=1,2,0,5",
        "window=a,b,c,d",
        "window=1,2,3,4,5",
        "maximized=2",
        "column_widths=1,2,3",
        "column_widths=1,,2,3,4,5,6,7",
        "column_order=0,0,1,2,3,4,5,6",
        "column_order=0,1,2,3,4,5,6,8",
        "sort_column=8",
        "sort_column=-1",
        "sort_ascending=yes",
        "pane_height=99999999999",
        "messages_percent=101",
        "preview_width=12px",
        "no equals sign",
        "unknown=3",
        "=",
    };
    for (const std::string& line : bad) {
        // The bad line stands between two good ones, with both kinds of line end and none after
        // the last line.
        const WindowSettings read = WindowSettings::fromText("pane_height=200\r\n" + line + "\nmessages_percent=30");
        WindowSettings expected;
        expected.paneHeight = 200;
        expected.messagesPercent = 30;
        EXPECT_EQ(read, expected) << line;
    }
    EXPECT_EQ(WindowSettings::fromText(""), defaults);
}

TEST(WindowSettings, WidthsGoBackTo96Dpi) {
    for (const int dpi : {96, 120, 144, 192}) {
        // Rounding twice must not drift: 70 at 120 DPI becomes 88, and 88 goes back as 70.4, so
        // 70.
        for (const int width : {0, 1, 70, 241}) EXPECT_EQ(unscaledForDpi(scaledForDpi(width, dpi), dpi), width) << dpi;
    }
    EXPECT_EQ(unscaledForDpi(150, 0), 150);
}

}  // namespace
}  // namespace gui
