// WindowSettings as text, read back leniently.
#include "gui/model/window_settings.h"

#include <algorithm>
#include <charconv>

#include "gui/model/window_geometry.h"

namespace gui {
namespace {

// Sizes beyond any screen are taken for garbage.
constexpr int kMaxPixels = 100000;

// The whole text has to be the number: from_chars skips no spaces and takes no plus sign, and the
// check of `end` refuses "12px". Empty text and a number too large for int come back as errors, so
// they give nothing too.
std::optional<int> numberIn(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// Comma-separated numbers from low to high; nothing when any is not.
std::optional<std::vector<int>> numbersIn(std::string_view text, int low, int high) {
    std::vector<int> numbers;
    while (true) {
        // Without a further comma find gives npos, which min turns into the text's length, so the
        // last piece is read like the others.
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::optional<int> number = numberIn(text.substr(0, comma), low, high);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        // Tested before the comma is cut off, so "70,240," goes round once more with an empty
        // piece, which numberIn refuses along with the whole list.
        if (comma == text.size()) return numbers;
        text.remove_prefix(comma + 1);
    }
}

std::string joined(const std::vector<int>& numbers) {
    std::string text;
    for (const int number : numbers) {
        if (!text.empty()) text += ',';
        text += std::to_string(number);
    }
    return text;
}

// Takes a copy to sort: a true order of all columns then reads 0, 1, 2 and so on. A duplicate
// shows as a mismatch, as {2, 0, 0} sorts to 0, 0, 2 and fails at index 1; a list that is too
// short fails on its size.
bool isColumnOrder(std::vector<int> order) {
    std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] != static_cast<int>(i)) return false;
    return order.size() == kColumns.size();
}

// A field is assigned only after its value has passed every check, so a bad value leaves what was
// there: the default, or what an earlier line with the same key set. Of several good lines for one
// key the last one counts. The keys must match those text() writes.
void apply(WindowSettings& settings, std::string_view key, std::string_view value) {
    const int lastColumn = static_cast<int>(kColumns.size()) - 1;
    if (key == "window") {
        const auto numbers = numbersIn(value, -kMaxPixels, kMaxPixels);
        // Left and top may be negative, as on a monitor to the left of or above the primary one;
        // width and height must be positive.
        if (numbers && numbers->size() == 4 && (*numbers)[2] > 0 && (*numbers)[3] > 0)
            settings.placement = WindowPlacement{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
    } else if (key == "maximized") {
        if (const auto flag = numberIn(value, 0, 1)) settings.maximized = *flag == 1;
    } else if (key == "column_widths") {
        const auto widths = numbersIn(value, 0, kMaxPixels);
        if (widths && widths->size() == kColumns.size()) settings.columnWidths = *widths;
    } else if (key == "column_order") {
        const auto order = numbersIn(value, 0, lastColumn);
        if (order && isColumnOrder(*order)) settings.columnOrder = *order;
    } else if (key == "sort_column") {
        // The column is kept as its index in kColumns, and the upper limit of lastColumn keeps the
        // lookup inside the array. Changing the order of kColumns changes what saved numbers mean.
        if (const auto column = numberIn(value, 0, lastColumn)) settings.sortColumn = kColumns[*column];
    } else if (key == "sort_ascending") {
        if (const auto flag = numberIn(value, 0, 1)) settings.ascending = *flag == 1;
    } else if (key == "pane_height") {
        if (const auto height = numberIn(value, 0, kMaxPixels)) settings.paneHeight = *height;
    } else if (key == "messages_percent") {
        if (const auto percent = numberIn(value, 0, 100)) settings.messagesPercent = *percent;
    } else if (key == "preview_shown") {
        if (const auto flag = numberIn(value, 0, 1)) settings.previewShown = *flag == 1;
    } else if (key == "preview_width") {
        if (const auto width = numberIn(value, 0, kMaxPixels)) settings.previewWidth = *width;
    }
}

}  // namespace

// Placement, widths and order are left out while unset, so that fromText leaves them unset too and
// the window goes on using its built-in sizes and order.
std::string WindowSettings::text() const {
    std::string text;
    const auto line = [&](std::string_view key, const std::string& value) {
        text.append(key).append("=").append(value).append("\n");
    };
    if (placement) line("window", joined({placement->left, placement->top, placement->width, placement->height}));
    line("maximized", maximized ? "1" : "0");
    if (!columnWidths.empty()) line("column_widths", joined(columnWidths));
    if (!columnOrder.empty()) line("column_order", joined(columnOrder));
    const auto sortIndex = std::find(kColumns.begin(), kColumns.end(), sortColumn) - kColumns.begin();
    line("sort_column", std::to_string(sortIndex));
    line("sort_ascending", ascending ? "1" : "0");
    line("pane_height", std::to_string(paneHeight));
    line("messages_percent", std::to_string(messagesPercent));
    line("preview_shown", previewShown ? "1" : "0");
    line("preview_width", std::to_string(previewWidth));
    return text;
}

WindowSettings WindowSettings::fromText(std::string_view text) {
    WindowSettings settings;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; then end + 1 would lie past the text, which
        // remove_prefix must not be given.
        text.remove_prefix(std::min(end + 1, text.size()));
        // A file saved with CR LF line ends would otherwise leave a '\r' on the value, and
        // numberIn would refuse it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) apply(settings, line.substr(0, equals), line.substr(equals + 1));
    }
    return settings;
}

// Rounds as scaledForDpi does, with the DPI as the divisor: 53 pixels at 144 DPI are 53 * 96 =
// 5088, plus 72 is 5160, and 5160 / 144 gives 35 again.
int unscaledForDpi(int pixels, int dpi) {
    const int from = dpi > 0 ? dpi : kBaseDpi;
    const long long scaled = static_cast<long long>(pixels) * kBaseDpi;
    return static_cast<int>((scaled + (scaled >= 0 ? from / 2 : -from / 2)) / from);
}

}  // namespace gui
