// The window's command table: the menu texts and shortcuts it gives, the toolbar and context
// menu built from it, and when each command is greyed.
#include "gui/model/window_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

namespace gui {
namespace {

using enum WindowCommand;

TEST(WindowCommands, MenusShowTheirAccessKeysAndShortcuts) {
    // Each text is the label, then a tab and the shortcut if there is one; a `-` stands before a
    // command that has separatorBefore set.
    const std::map<Menu, std::vector<std::string>> expected = {
        {Menu::File,
         {"&Open...\tCtrl+O", "Reloa&d\tF5", "-", "Register with &Explorer", "&Unregister from Explorer", "-",
          "E&xit"}},
        {Menu::Edit,
         {"&Copy rows\tCtrl+C", "Select &all\tCtrl+A", "-", "&Find...\tCtrl+F", "Show &every entry again\tCtrl+Shift+F",
          "Fil&ter\tCtrl+L"}},
        {Menu::Archive,
         {"&Extract selection...\tCtrl+E", "Extract a&ll...\tCtrl+Shift+E", "&Verify\tF7", "-",
          "&Replace entry with a file...\tCtrl+R", "&Put a folder back...\tCtrl+I", "C&ompact...", "-",
          "&Cancel the running job\tEsc"}},
        {Menu::View, {"&Preview pane\tF3"}},
    };
    std::map<Menu, std::vector<std::string>> built;
    // Alt reaches every item: each label has one access key, distinct within its menu (the
    // recent archives' submenu among the File menu's), and so do the menu bar's titles.
    std::map<Menu, std::set<char>> accessKeys;
    std::set<char> titleKeys;
    // Gives the letter after the `&` in lower case, so that `&E` and `&e` count as the same key:
    // `Reloa&d` gives d. The search for npos is needed as well as the length check, because npos +
    // 1 wraps round to 0. The cast to unsigned char keeps std::tolower within the range it
    // accepts.
    const auto accessKey = [](std::string_view label) {
        const std::size_t amp = label.find('&');
        EXPECT_TRUE(amp != std::string_view::npos && amp + 1 < label.size()) << label;
        EXPECT_EQ(label.find('&', amp + 1), std::string_view::npos) << label;
        return amp + 1 < label.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(label[amp + 1]))) : 0;
    };
    // The submenu's title is not among the commands walked below, so its key is entered first; a
    // File command using the same letter then fails to insert.
    accessKeys[Menu::File].insert(accessKey(kRecentMenuTitle));
    for (const Menu menu : kMenus) {
        // insert() gives false in `second` when the key is already in the set, which is how a
        // repeated letter shows up here and below.
        EXPECT_TRUE(titleKeys.insert(accessKey(menuTitle(menu))).second) << menuTitle(menu);
        for (const CommandInfo* command : menuCommands(menu)) {
            if (command->separatorBefore) built[menu].push_back("-");
            built[menu].push_back(menuText(*command));
            EXPECT_TRUE(accessKeys[menu].insert(accessKey(command->label)).second) << command->label;
        }
    }
    std::set<std::string> shortcuts;
    for (const CommandInfo& command : kWindowCommands) {
        // Commands without a shortcut are left out, or their empty texts would count as repeats of
        // each other.
        if (!command.shortcut.key.empty()) {
            EXPECT_TRUE(shortcuts.insert(shortcutText(command.shortcut)).second) << command.label;
        }
        // Compares addresses: the lookup must give the table's own entry, so two commands sharing
        // an id would fail here.
        EXPECT_EQ(findCommand(static_cast<int>(command.id)), &command);
    }
    EXPECT_EQ(built, expected);
    EXPECT_EQ(findCommand(0), nullptr);
    EXPECT_EQ(menuTitle(Menu::Edit), "&Edit");
}

TEST(WindowCommands, ToolbarAndContextMenuComeFromTheTable) {
    std::vector<std::string_view> tools;
    // The buttons stand in the table's order, and a command with an empty toolText has none.
    for (const CommandInfo& command : kWindowCommands) {
        if (!command.toolText.empty()) tools.push_back(command.toolText);
    }
    EXPECT_EQ(tools, (std::vector<std::string_view>{"Open", "Find", "Extract", "Extract all", "Verify", "Replace entry",
                                                    "Put folder back", "Compact"}));
    std::vector<std::string_view> context;
    // The context menu has its own order, with Copy rows after Replace, and may have its own
    // wording: `&Verify archive` here, `&Verify` in the menu bar. The separator hangs on one
    // particular contextPlace, not on separatorBefore.
    for (const CommandInfo* command : contextMenuCommands()) {
        if (command->contextPlace == kContextSeparatorBefore) context.push_back("-");
        context.push_back(contextText(*command));
    }
    EXPECT_EQ(context,
              (std::vector<std::string_view>{"&Extract selection...", "&Replace entry with a file...", "&Copy rows",
                                             "-", "&Find...", "Show &every entry again", "&Verify archive"}));
}

TEST(WindowCommands, GreyedUnlessPossibleNow) {
    // Three running jobs: one that can be cancelled, one that cannot, and one whose cancelling has
    // already been asked for.
    JobProgress verifying;
    verifying.running = verifying.cancellable = true;
    JobProgress opening;
    opening.running = true;
    JobProgress cancelling = verifying;
    cancelling.cancelRequested = true;
    // The members are, in order, whether an archive is open, whether a find is in force, how many
    // rows are selected, and the job.
    const WindowState none;
    const WindowState open{true, false, 0, {}};
    const WindowState selected{true, false, 2, {}};
    const WindowState finds{true, true, 1, {}};
    const WindowState busy{true, false, 1, verifying};
    const WindowState reopening{true, false, 1, opening};
    const WindowState stopping{true, false, 1, cancelling};
    // Some rows are easy to misread. Replace is enabled with two rows selected, since
    // replaceSelectionProblem() is what insists on exactly one. Replace and ImportFolder stay
    // enabled during the job that cannot be cancelled, but not during one that can, nor while that
    // one is stopping. Cancel is greyed once cancelling has been requested.
    const struct {
        WindowCommand id;
        std::vector<WindowState> enabled;
        std::vector<WindowState> greyed;
    } cases[] = {
        {Open, {none, busy}, {}},
        {Copy, {none, busy}, {}},
        {Find, {open, busy}, {none}},
        {ShowAll, {finds}, {none, open, selected}},
        {ExtractSelection, {selected, finds, busy}, {none, open}},
        {ExtractAll, {open, busy}, {none}},
        {Verify, {open}, {none}},
        {Replace, {selected, finds, reopening}, {none, open, busy, stopping}},
        {ImportFolder, {open, reopening}, {none, busy, stopping}},
        {Compact, {open}, {none, busy}},
        {Cancel, {busy}, {none, open, reopening, stopping}},
        {Reload, {open, busy}, {none}},
        {RegisterShell, {none, busy}, {}},
        {UnregisterShell, {none, busy}, {}},
    };
    for (const auto& c : cases) {
        const CommandInfo& command = *findCommand(static_cast<int>(c.id));
        for (const WindowState& state : c.enabled) EXPECT_TRUE(commandEnabled(command, state)) << command.label;
        for (const WindowState& state : c.greyed) EXPECT_FALSE(commandEnabled(command, state)) << command.label;
    }
}

}  // namespace
}  // namespace gui
