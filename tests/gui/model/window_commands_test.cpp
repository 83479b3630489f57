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
    const std::map<Menu, std::vector<std::string>> expected = {
        {Menu::File, {"&Open...\tCtrl+O", "-", "E&xit"}},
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
    std::map<Menu, std::set<char>> accessKeys;
    std::set<std::string> shortcuts;
    for (const CommandInfo& command : kWindowCommands) {
        if (command.separatorBefore) built[command.menu].push_back("-");
        built[command.menu].push_back(menuText(command));
        const std::size_t amp = command.label.find('&');
        ASSERT_NE(amp, std::string_view::npos) << command.label;
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(command.label[amp + 1])));
        EXPECT_TRUE(accessKeys[command.menu].insert(key).second) << command.label;
        if (!command.shortcut.key.empty()) {
            EXPECT_TRUE(shortcuts.insert(shortcutText(command.shortcut)).second) << command.label;
        }
        EXPECT_EQ(findCommand(static_cast<int>(command.id)), &command);
    }
    EXPECT_EQ(built, expected);
    EXPECT_EQ(findCommand(0), nullptr);
    EXPECT_EQ(menuTitle(Menu::Edit), "&Edit");
}

TEST(WindowCommands, ToolbarAndContextMenuComeFromTheTable) {
    std::vector<std::string_view> tools;
    for (const CommandInfo& command : kWindowCommands) {
        if (!command.toolText.empty()) tools.push_back(command.toolText);
    }
    EXPECT_EQ(tools, (std::vector<std::string_view>{"Open", "Find", "Extract", "Extract all", "Verify", "Replace entry",
                                                    "Put folder back", "Compact"}));
    std::vector<std::string_view> context;
    for (const CommandInfo* command : contextMenuCommands()) {
        if (command->contextPlace == kContextSeparatorBefore) context.push_back("-");
        context.push_back(contextText(*command));
    }
    EXPECT_EQ(context,
              (std::vector<std::string_view>{"&Extract selection...", "&Replace entry with a file...", "&Copy rows",
                                             "-", "&Find...", "Show &every entry again", "&Verify archive"}));
}

TEST(WindowCommands, GreyedUnlessPossibleNow) {
    JobProgress verifying;
    verifying.running = verifying.cancellable = true;
    JobProgress opening;
    opening.running = true;
    JobProgress cancelling = verifying;
    cancelling.cancelRequested = true;
    const WindowState none;
    const WindowState open{true, false, 0, {}};
    const WindowState selected{true, false, 2, {}};
    const WindowState finds{true, true, 1, {}};
    const WindowState busy{true, false, 1, verifying};
    const WindowState reopening{true, false, 1, opening};
    const WindowState stopping{true, false, 1, cancelling};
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
    };
    for (const auto& c : cases) {
        const CommandInfo& command = *findCommand(static_cast<int>(c.id));
        for (const WindowState& state : c.enabled) EXPECT_TRUE(commandEnabled(command, state)) << command.label;
        for (const WindowState& state : c.greyed) EXPECT_FALSE(commandEnabled(command, state)) << command.label;
    }
}

}  // namespace
}  // namespace gui
