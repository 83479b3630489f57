// What registering the window with Explorer writes, per user and without an administrator, under
// HKEY_CURRENT_USER\Software\Classes: the `.databin` extension's link to the window's file type
// and that type's icon and verbs (Open with databin, Extract, Verify). Given what the registry
// holds now, it plans the writes of a registration and the removals that undo exactly it, so
// that another program's values and keys stay as they are. The view only carries the plan out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

inline constexpr std::string_view kClassesRoot = "HKCU\\Software\\Classes";
inline constexpr std::string_view kArchiveExtension = ".databin";
inline constexpr std::string_view kArchiveProgId = "databin.archive";

// REG_SZ, or REG_NONE (no data: OpenWithProgids lists file types by their value names).
enum class RegistryKind { String, None };

// A value under kClassesRoot: its key's path below it ("databin.archive\shell\open"), its name
// (empty: the key's default value), its data and kind.
struct RegistryValue {
    std::string key;
    std::string name;
    std::string data;
    RegistryKind kind = RegistryKind::String;
    bool operator==(const RegistryValue&) const = default;
};

// The values a registration writes, for the window at `guiExe` (its full path; the console tool
// databin.exe sits in the same folder), parents before children.
std::vector<RegistryValue> registrationValues(std::string_view guiExe);

// What the registry holds now, below kClassesRoot.
class RegistryReader {
public:
    virtual ~RegistryReader() = default;
    // The value, or nothing when it or its key is not there.
    virtual std::optional<RegistryValue> value(const std::string& key, const std::string& name) const = 0;
    virtual bool hasKey(const std::string& key) const = 0;
    // The names of the key's values ("" for its default) and of its subkeys; empty when it is not there.
    virtual std::vector<std::string> valueNames(const std::string& key) const = 0;
    virtual std::vector<std::string> subkeys(const std::string& key) const = 0;
};

enum class RegistryAction {
    SetValue,     // write value (its key made as needed)
    DeleteValue,  // remove value
    DeleteKey,    // remove the key value.key, empty by then
    Keep,         // nothing to write: already so, or not ours (see the step's line)
};

struct RegistryStep {
    RegistryAction action;
    RegistryValue value;  // DeleteKey: only its key
    std::string line;     // what the step does or why nothing is done, as printed
    bool changes() const { return action != RegistryAction::Keep; }
};

// Writes what is not there yet. A `.databin` default naming another program's file type stays:
// the window is then offered beside it (OpenWithProgids).
std::vector<RegistryStep> registerPlan(const RegistryReader& registry, std::string_view guiExe);
// Removes what a registration wrote: the values under the window's file type and its entry in
// OpenWithProgids, the `.databin` default only while it names that type, and then the keys left
// empty, deepest first. Any other value or key stays, and so does every key that still holds one.
std::vector<RegistryStep> unregisterPlan(const RegistryReader& registry, std::string_view guiExe);

// "HKCU\Software\Classes\databin.archive\shell\open\command" and its value "(default)" or name.
std::string keyText(std::string_view key);
std::string valueText(const RegistryValue& value);

}  // namespace gui
