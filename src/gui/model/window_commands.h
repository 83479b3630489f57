// The window's commands in one table: each one's menu, menu text with its access key, keyboard
// shortcut, toolbar button, place in the list's context menu, and when it can run. The menu bar,
// the accelerators, the toolbar and the context menu are all built from it, and greyed from it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gui/model/job_queue.h"

namespace gui {

enum class WindowCommand : int {
    Open = 100,
    Exit,
    Copy,
    SelectAll,
    Find,
    ShowAll,
    FocusFilter,
    ExtractSelection,
    ExtractAll,
    Verify,
    Replace,
    ImportFolder,
    Compact,
    Cancel,
    Preview,
    Reload,
    RegisterShell,
    UnregisterShell,
};

enum class Menu { File, Edit, Archive, View };
inline constexpr std::array<Menu, 4> kMenus = {Menu::File, Menu::Edit, Menu::Archive, Menu::View};
// "&File", ...
std::string_view menuTitle(Menu menu);
// The submenu of recent archives, which follows Open in the File menu.
inline constexpr std::string_view kRecentMenuTitle = "&Recent archives";
inline constexpr std::string_view kNoRecentArchives = "(none)";

// A key with Ctrl and Shift: a letter ("O") or a named key ("F7", "Esc"); none when key is empty.
struct Shortcut {
    std::string_view key;
    bool ctrl = false;
    bool shift = false;
};
// "Ctrl+Shift+E", as menus show it.
std::string shortcutText(const Shortcut& shortcut);

// What a command needs to run.
enum class Needs {
    Nothing,
    ArchiveOpen,     // an archive open
    Finds,           // the rows narrowed to a search's finds
    Selection,       // rows selected
    Update,          // an archive open and no long job running (see commandEnabled)
    SelectedUpdate,  // Update, with rows selected
    CancellableJob,  // a running job that Cancel can stop
};

struct CommandInfo {
    WindowCommand id;
    Menu menu;
    bool separatorBefore;           // in its menu
    std::string_view label;         // in the menu, with its access key
    Shortcut shortcut;              // none when its key is empty
    std::string_view toolText;      // the toolbar button's text; none when empty
    int contextPlace;               // its place in the list's context menu (1, 2, ...); 0: not there
    std::string_view contextLabel;  // there; the menu's label when empty
    Needs needs;
};

// In menu order; the toolbar's buttons come in this order too.
extern const std::array<CommandInfo, 18> kWindowCommands;
// The commands of `menu` in their order: the table's, with Exit last in its menu.
std::vector<const CommandInfo*> menuCommands(Menu menu);
const CommandInfo* findCommand(int id);
// "&Open...\tCtrl+O": the label and the shortcut, as a menu item shows them.
std::string menuText(const CommandInfo& command);
// The command's text in the context menu.
std::string_view contextText(const CommandInfo& command);
// The context menu's commands in their order, with a separator before the finding ones.
std::vector<const CommandInfo*> contextMenuCommands();
inline constexpr int kContextSeparatorBefore = 4;

// What the window knows when it greys its commands.
struct WindowState {
    bool archiveOpen = false;
    bool showingFinds = false;
    std::size_t selectedRows = 0;
    JobProgress job;
};
bool commandEnabled(const CommandInfo& command, const WindowState& state);

}  // namespace gui
