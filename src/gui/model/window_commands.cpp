// The window's command table and the rule of when each command can run.
#include "gui/model/window_commands.h"

#include <algorithm>

#include "gui/model/window_texts.h"

namespace gui {

using enum WindowCommand;
using enum Menu;
using enum Needs;

// Each: id, menu, separator before, label, shortcut, toolbar text, context menu place and label
// (the menu's label when empty), needs.
const std::array<CommandInfo, 18> kWindowCommands = {{
    {Open, File, false, "&Open...", {"O", true}, "Open", 0, {}, Nothing},
    {Exit, File, true, "E&xit", {}, {}, 0, {}, Nothing},
    // Copy and Select all also serve the filter box and the panes, so they never grey.
    {Copy, Edit, false, "&Copy rows", {"C", true}, {}, 3, {}, Nothing},
    {SelectAll, Edit, false, "Select &all", {"A", true}, {}, 0, {}, Nothing},
    {Find, Edit, true, "&Find...", {"F", true}, "Find", 4, {}, ArchiveOpen},
    {ShowAll, Edit, false, "Show &every entry again", {"F", true, true}, {}, 5, {}, Finds},
    {FocusFilter, Edit, false, "Fil&ter", {"L", true}, {}, 0, {}, Nothing},
    {ExtractSelection, Archive, false, "&Extract selection...", {"E", true}, "Extract", 1, {}, Selection},
    {ExtractAll, Archive, false, "Extract a&ll...", {"E", true, true}, "Extract all", 0, {}, ArchiveOpen},
    {Verify, Archive, false, "&Verify", {"F7"}, "Verify", 6, "&Verify archive", ArchiveOpen},
    {Replace, Archive, true, "&Replace entry with a file...", {"R", true}, "Replace entry", 2, {}, SelectedUpdate},
    {ImportFolder, Archive, false, "&Put a folder back...", {"I", true}, "Put folder back", 0, {}, Update},
    {Compact, Archive, false, "C&ompact...", {}, "Compact", 0, {}, Update},
    {Cancel, Archive, true, "&Cancel the running job", {"Esc"}, {}, 0, {}, CancellableJob},
    // Shows or hides the pane beside the list; its menu item is checked while the pane shows.
    {Preview, View, false, "&Preview pane", {"F3"}, {}, 0, {}, Nothing},
    // Reloa&d: the R is the recent archives' submenu's.
    {Reload, File, false, "Reloa&d", {"F5"}, {}, 0, {}, ArchiveOpen},
    {RegisterShell, File, true, "Register with &Explorer", {}, {}, 0, {}, Nothing},
    {UnregisterShell, File, false, "&Unregister from Explorer", {}, {}, 0, {}, Nothing},
}};

std::string_view menuTitle(Menu menu) {
    switch (menu) {
        case File:
            return "&File";
        case Edit:
            return "&Edit";
        case Archive:
            return "&Archive";
        case View:
            return "&View";
    }
    return {};
}

std::string shortcutText(const Shortcut& shortcut) {
    std::string text;
    if (shortcut.ctrl) text += "Ctrl+";
    if (shortcut.shift) text += "Shift+";
    return text += shortcut.key;
}

const CommandInfo* findCommand(int id) {
    for (const CommandInfo& command : kWindowCommands) {
        if (static_cast<int>(command.id) == id) return &command;
    }
    return nullptr;
}

std::vector<const CommandInfo*> menuCommands(Menu menu) {
    std::vector<const CommandInfo*> commands;
    for (const CommandInfo& command : kWindowCommands) {
        if (command.menu == menu) commands.push_back(&command);
    }
    std::stable_partition(commands.begin(), commands.end(), [](const CommandInfo* c) { return c->id != Exit; });
    return commands;
}

std::string menuText(const CommandInfo& command) {
    std::string text(command.label);
    if (!command.shortcut.key.empty()) text += '\t' + shortcutText(command.shortcut);
    return text;
}

std::string_view contextText(const CommandInfo& command) {
    return command.contextLabel.empty() ? command.label : command.contextLabel;
}

std::vector<const CommandInfo*> contextMenuCommands() {
    std::vector<const CommandInfo*> commands;
    for (const CommandInfo& command : kWindowCommands) {
        if (command.contextPlace != 0) commands.push_back(&command);
    }
    std::sort(commands.begin(), commands.end(),
              [](const CommandInfo* a, const CommandInfo* b) { return a->contextPlace < b->contextPlace; });
    return commands;
}

bool commandEnabled(const CommandInfo& command, const WindowState& state) {
    // An update asks about the archive as it is now (what compacting reclaims, the folder's dry
    // run): behind a long job, which may change the archive, that answer would be stale.
    const bool updateAllowed = state.archiveOpen && !(state.job.running && state.job.cancellable);
    switch (command.needs) {
        case Nothing:
            return true;
        case ArchiveOpen:
            return state.archiveOpen;
        case Finds:
            return state.archiveOpen && state.showingFinds;
        case Selection:
            return state.archiveOpen && state.selectedRows > 0;
        case Update:
            return updateAllowed;
        case SelectedUpdate:
            return updateAllowed && state.selectedRows > 0;
        case CancellableJob:
            return canCancel(state.job);
    }
    return false;
}

}  // namespace gui
