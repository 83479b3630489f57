// The registration's values, and the plans that write them and take them away again.
#include "gui/model/shell_registration.h"

#include <algorithm>
#include <set>

namespace gui {
namespace {

// Builds the fixed list of registry values for one exe path and compares it with what a
// RegistryReader reports, giving an ordered list of steps with a printable line each. Nothing here
// writes to the registry: both plans only read. Registering and unregistering start from the same
// registrationValues, so a value added there is both written and removed. Unregistering first
// decides on values, then on keys, because a key may go only once its values and subkeys are
// planned to go.
const std::string kProgId(kArchiveProgId);
const std::string kExtension(kArchiveExtension);

// "first" + separator + "second": a value's or a subkey's full name, as the sets below keep them.
std::string joined(std::string_view first, char separator, std::string_view second) {
    std::string result(first);
    return result.append(1, separator).append(second);
}

std::string quoted(std::string_view text) {
    std::string result(1, '"');
    return result.append(text).append(1, '"');
}

// databin.exe beside the window's exe.
std::string consoleExe(std::string_view guiExe) {
    // Either kind of slash ends the folder, and the slash is kept: "C:\Apps\w.exe" gives
    // "C:\Apps\databin.exe". Without a slash the bare file name is returned.
    const std::size_t slash = guiExe.find_last_of("\\/");
    return slash == std::string_view::npos ? "databin.exe" : std::string(guiExe.substr(0, slash + 1)) + "databin.exe";
}

// The `.databin` default: written only where it is empty or names the window's type already.
bool isExtensionDefault(const RegistryValue& value) { return value.key == kExtension && value.name.empty(); }
// A missing or empty default counts as free, so registerPlan goes on to claim it.
bool isOtherProgram(const std::optional<RegistryValue>& now) {
    return now && !now->data.empty() && now->data != kProgId;
}

std::string dataText(const RegistryValue& value) {
    // Tested before the data, which is empty for this kind too and would otherwise print as
    // "(empty)".
    if (value.kind == RegistryKind::None) return " (no data)";
    return value.data.empty() ? std::string(" = (empty)") : " = " + value.data;
}

// The keys the values lie in and their parents, down from the extension's and the type's keys,
// deepest first.
std::vector<std::string> keysDeepestFirst(const std::vector<RegistryValue>& values) {
    std::set<std::string> keys;
    for (const RegistryValue& value : values) {
        // Each backslash ends a parent: "databin.archive\shell\open" adds "databin.archive" and
        // "databin.archive\shell" before the full key. The set drops parents shared by several
        // values.
        for (std::size_t end = value.key.find('\\'); end != std::string::npos; end = value.key.find('\\', end + 1))
            keys.insert(value.key.substr(0, end));
        keys.insert(value.key);
    }
    std::vector<std::string> ordered(keys.begin(), keys.end());
    const auto depth = [](const std::string& key) { return std::count(key.begin(), key.end(), '\\'); };
    // Depth is the number of backslashes, so children come before their parents; keys of equal
    // depth keep the set's alphabetical order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
    return ordered;
}

bool contains(const std::set<std::string>& names, const std::string& name) { return names.count(name) != 0; }

}  // namespace

std::vector<RegistryValue> registrationValues(std::string_view guiExe) {
    // The quotes keep a path with spaces one argument on the command lines below, as those around
    // %1 do for the archive's path.
    const std::string exe = quoted(guiExe);
    // The default value of the shell key names the verb Explorer runs on a double-click, here
    // open.
    const std::string type = kProgId + "\\shell";
    // A verb's label cannot hold the archive's own name: ARCHIVE stands for it, as in the docs.
    return {
        {kExtension, "", kProgId},
        {kExtension + "\\OpenWithProgids", kProgId, "", RegistryKind::None},
        {kProgId, "", "databin archive"},
        {kProgId + "\\DefaultIcon", "", exe + ",0"},
        {type, "", "open"},
        {type + "\\open", "", "&Open with databin"},
        {type + "\\open\\command", "", exe + " \"%1\""},
        {type + "\\extract", "", "E&xtract to ARCHIVE_unpacked\\"},
        {type + "\\extract\\command", "", quoted(consoleExe(guiExe)) + " \"%1\""},
        {type + "\\verify", "", "&Verify"},
        {type + "\\verify\\command", "", exe + " --verify \"%1\""},
    };
}

std::vector<RegistryStep> registerPlan(const RegistryReader& registry, std::string_view guiExe) {
    std::vector<RegistryStep> steps;
    for (const RegistryValue& value : registrationValues(guiExe)) {
        const std::optional<RegistryValue> now = registry.value(value.key, value.name);
        // This must come before the equality test: another program's default also differs from
        // value and would otherwise be overwritten. isOtherProgram has made sure that now holds a
        // value, so it can be dereferenced.
        if (isExtensionDefault(value) && isOtherProgram(now)) {
            steps.push_back({RegistryAction::Keep, value,
                             "left " + valueText(value) + dataText(*now) +
                                 ": another program's file type (databin is offered in Open with)"});
        } else if (now == value) {
            // Equality covers the kind as well as the data, and an absent value equals nothing, so
            // both a wrong kind and a missing value lead to SetValue.
            steps.push_back({RegistryAction::Keep, value, "unchanged " + valueText(value) + dataText(value)});
        } else {
            steps.push_back({RegistryAction::SetValue, value, "set " + valueText(value) + dataText(value)});
        }
    }
    return steps;
}

std::vector<RegistryStep> unregisterPlan(const RegistryReader& registry, std::string_view guiExe) {
    const std::vector<RegistryValue> values = registrationValues(guiExe);
    std::vector<RegistryStep> steps;
    // The registry stays untouched while planning, so this set and removedKeys stand for what will
    // be gone once the steps have run in order.
    std::set<std::string> removedValues;  // "key\nname"
    for (const RegistryValue& value : values) {
        const std::optional<RegistryValue> now = registry.value(value.key, value.name);
        if (!now) {
            steps.push_back({RegistryAction::Keep, value, "not there " + valueText(value)});
        } else if (isExtensionDefault(value) && now->data != kProgId) {
            // A default that exists but is empty also lands here and stays.
            steps.push_back(
                {RegistryAction::Keep, value, "left " + valueText(value) + dataText(*now) + ": not databin's"});
        } else {
            // Under the window's own type every value is its own, whichever exe path it names.
            steps.push_back({RegistryAction::DeleteValue, *now, "removed " + valueText(value)});
            removedValues.insert(joined(value.key, '\n', value.name));
        }
    }
    std::set<std::string> removedKeys;
    for (const std::string& key : keysDeepestFirst(values)) {
        // A parent that was never created, or is already gone, gets no step at all.
        if (!registry.hasKey(key)) continue;
        const std::vector<std::string> names = registry.valueNames(key);
        const std::vector<std::string> children = registry.subkeys(key);
        // The reader still lists the values planned for removal, so those are discounted; a single
        // other name keeps the key.
        const bool valuesLeft = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return !contains(removedValues, joined(key, '\n', name));
        });
        // Deepest first matters here: each child from the list has been decided before its parent
        // is looked at. A kept child is missing from removedKeys, so it keeps all its ancestors
        // too.
        const bool keysLeft = std::any_of(children.begin(), children.end(), [&](const std::string& child) {
            return !contains(removedKeys, joined(key, '\\', child));
        });
        RegistryValue keyOnly{key, "", ""};
        if (valuesLeft || keysLeft) {
            steps.push_back(
                {RegistryAction::Keep, keyOnly, "left " + keyText(key) + ": it holds other values or keys"});
        } else {
            steps.push_back({RegistryAction::DeleteKey, keyOnly, "removed " + keyText(key)});
            removedKeys.insert(key);
        }
    }
    return steps;
}

std::string keyText(std::string_view key) { return std::string(kClassesRoot) + "\\" + std::string(key); }

std::string valueText(const RegistryValue& value) {
    // The name is quoted to set it apart from the key, as in
    // HKCU\Software\Classes\.databin\OpenWithProgids "databin.archive".
    return keyText(value.key) + " " + (value.name.empty() ? std::string("(default)") : quoted(value.name));
}

}  // namespace gui
