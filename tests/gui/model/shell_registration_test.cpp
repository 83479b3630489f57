/*
 * Checks the plans that enter the window in the shell's file types and take it out again, with no
 * real registry touched. An in-memory registry serves the planner as its reader, and the steps it
 * returns are then carried out on that same registry, so the next plan sees what the last one
 * left. A plan changes nothing until it is applied. The number of keys left after a removal shows
 * whether it was complete.
 */
#include "gui/model/shell_registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace gui {
namespace {

// The space in the path makes the quotes in the expected commands necessary.
constexpr std::string_view kExe = R"(C:\Games\databin & co\databin-gui.exe)";

// The registry below HKCU\Software\Classes in memory: each key with its values; a value's key
// and that key's parents come into being with it, as RegCreateKeyEx makes them.
class FakeRegistry : public RegistryReader {
public:
    void set(const RegistryValue& value) {
        // For `databin.archive\shell\open` this enters `databin.archive`, then
        // `databin.archive\shell`; indexing the map adds an empty key and leaves one already there
        // as it was.
        for (std::size_t end = value.key.find('\\'); end != std::string::npos; end = value.key.find('\\', end + 1))
            keys_[value.key.substr(0, end)];
        keys_[value.key][value.name] = value;
    }
    // Steps are carried out in the plan's order; one with an action other than these three leaves
    // the registry alone.
    void apply(const std::vector<RegistryStep>& steps) {
        for (const RegistryStep& step : steps) {
            if (step.action == RegistryAction::SetValue) set(step.value);
            // The key stays even when its last value goes; only a DeleteKey step takes it away.
            if (step.action == RegistryAction::DeleteValue) keys_[step.value.key].erase(step.value.name);
            if (step.action == RegistryAction::DeleteKey) {
                // A key may go only when it has neither values nor subkeys, so a plan has to
                // delete children before parents. A failed assertion leaves apply() at once, with
                // the remaining steps undone.
                ASSERT_TRUE(keys_[step.value.key].empty() && subkeys(step.value.key).empty()) << step.value.key;
                keys_.erase(step.value.key);
            }
        }
    }
    void removeKeyTree(const std::string& key) {
        // The backslash after the key keeps siblings that merely begin alike: removing
        // `shell\verify` would not take `shell\verify2`.
        std::erase_if(keys_,
                      [&](const auto& entry) { return entry.first == key || entry.first.starts_with(key + "\\"); });
    }

    std::optional<RegistryValue> value(const std::string& key, const std::string& name) const override {
        const auto found = keys_.find(key);
        // A missing key and a missing name give the same answer, and looking does not create the
        // key.
        if (found == keys_.end() || found->second.count(name) == 0) return std::nullopt;
        return found->second.at(name);
    }
    bool hasKey(const std::string& key) const override { return keys_.count(key) != 0; }
    std::vector<std::string> valueNames(const std::string& key) const override {
        std::vector<std::string> names;
        if (hasKey(key))
            for (const auto& [name, value] : keys_.at(key)) names.push_back(name);
        return names;
    }
    std::vector<std::string> subkeys(const std::string& key) const override {
        std::vector<std::string> children;
        for (const auto& [path, values] : keys_) {
            // Direct children only: below `databin.archive`, the path `databin.archive\shell`
            // gives `shell`, while `databin.archive\shell\open` has a further backslash and is
            // passed over.
            if (path.starts_with(key + "\\") && path.find('\\', key.size() + 1) == std::string::npos)
                children.push_back(path.substr(key.size() + 1));
        }
        return children;
    }
    std::size_t keyCount() const { return keys_.size(); }

private:
    std::map<std::string, std::map<std::string, RegistryValue>> keys_;
};

std::size_t changes(const std::vector<RegistryStep>& steps) {
    return static_cast<std::size_t>(
        std::count_if(steps.begin(), steps.end(), [](const auto& s) { return s.changes(); }));
}

TEST(ShellRegistration, ValuesOpenTheWindowAndRunTheConsoleToolBesideIt) {
    const std::vector<RegistryValue> values = registrationValues(kExe);
    const auto data = [&](const std::string& key) {
        // Looks only at default values, those with an empty name; the marker text tells a missing
        // value from an empty one.
        for (const RegistryValue& value : values)
            if (value.key == key && value.name.empty()) return value.data;
        return std::string("(missing)");
    };
    EXPECT_EQ(data(".databin"), "databin.archive");
    EXPECT_EQ(data("databin.archive\\DefaultIcon"), R"("C:\Games\databin & co\databin-gui.exe",0)");
    EXPECT_EQ(data("databin.archive\\shell\\open\\command"), R"("C:\Games\databin & co\databin-gui.exe" "%1")");
    EXPECT_EQ(data("databin.archive\\shell\\extract\\command"), R"("C:\Games\databin & co\databin.exe" "%1")");
    EXPECT_EQ(data("databin.archive\\shell\\verify\\command"),
              R"("C:\Games\databin & co\databin-gui.exe" --verify "%1")");
    // The program's type is the value's name here, with no data and kind None. The index also
    // fixes its place, right after the default of `.databin`.
    EXPECT_EQ(values[1], (RegistryValue{".databin\\OpenWithProgids", "databin.archive", "", RegistryKind::None}));
    EXPECT_EQ(valueText(values[1]), R"(HKCU\Software\Classes\.databin\OpenWithProgids "databin.archive")");
}

TEST(ShellRegistration, RegisterTwiceThenUnregisterTwiceLeavesNothing) {
    FakeRegistry registry;
    const std::vector<RegistryStep> first = registerPlan(registry, kExe);
    EXPECT_EQ(changes(first), registrationValues(kExe).size());
    EXPECT_EQ(first[0].line, R"(set HKCU\Software\Classes\.databin (default) = databin.archive)");
    registry.apply(first);
    // The second plan reads back what the first one set, so it still lists its steps but none of
    // them changes anything.
    const std::vector<RegistryStep> again = registerPlan(registry, kExe);
    EXPECT_EQ(changes(again), 0u);
    EXPECT_EQ(again[0].line, R"(unchanged HKCU\Software\Classes\.databin (default) = databin.archive)");

    const std::vector<RegistryStep> removal = unregisterPlan(registry, kExe);
    registry.apply(removal);
    EXPECT_EQ(registry.keyCount(), 0u);
    EXPECT_TRUE(std::any_of(removal.begin(), removal.end(), [](const RegistryStep& step) {
        return step.line == R"(removed HKCU\Software\Classes\.databin)";
    }));
    const std::vector<RegistryStep> removedAgain = unregisterPlan(registry, kExe);
    EXPECT_EQ(changes(removedAgain), 0u);
    EXPECT_EQ(removedAgain[0].line, R"(not there HKCU\Software\Classes\.databin (default))");
}

// Another program's values stay: its `.databin` default, its own entry in OpenWithProgids, a verb
// of its own on the window's type; the window's values go, and the keys still holding others stay.
TEST(ShellRegistration, AnotherProgramsValuesStay) {
    struct Case {
        const char* name;
        std::vector<RegistryValue> planted;
        // Keys left once the window's own are gone, parents included: the print verb keeps
        // `databin.archive`, `shell`, `print` and `command`, which makes 4.
        std::size_t keysLeft;
    };
    const std::vector<Case> cases = {
        {"its default", {{".databin", "", "other.archive"}}, 1},
        {"its progid", {{".databin\\OpenWithProgids", "other.archive", "", RegistryKind::None}}, 2},
        {"its verb", {{"databin.archive\\shell\\print\\command", "", "print.exe \"%1\""}}, 4},
        {"a value beside ours", {{"databin.archive", "FriendlyTypeName", "theirs"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRegistry registry;
        for (const RegistryValue& value : c.planted) registry.set(value);
        registry.apply(registerPlan(registry, kExe));
        // Only the first case plants a default for `.databin`. Registering must not overwrite it,
        // yet the window is still offered through OpenWithProgids.
        if (c.planted[0].key == ".databin" && c.planted[0].name.empty()) {
            EXPECT_EQ(registry.value(".databin", "")->data, "other.archive");
            EXPECT_TRUE(registry.value(".databin\\OpenWithProgids", "databin.archive"));
        }
        registry.apply(unregisterPlan(registry, kExe));
        for (const RegistryValue& value : c.planted) EXPECT_EQ(registry.value(value.key, value.name), value);
        EXPECT_FALSE(registry.value(".databin\\OpenWithProgids", "databin.archive"));
        EXPECT_FALSE(registry.value("databin.archive\\shell\\open\\command", ""));
        EXPECT_EQ(registry.keyCount(), c.keysLeft);
    }
}

// What is left of a registration goes, whatever part was removed by hand and wherever the exe
// has moved since.
TEST(ShellRegistration, UnregisterTakesWhatIsLeft) {
    FakeRegistry registry;
    // Registered from another folder than the one given to unregisterPlan below, so the stored
    // paths differ from kExe and must be removed all the same.
    registry.apply(registerPlan(registry, R"(D:\old place\databin-gui.exe)"));
    registry.removeKeyTree("databin.archive\\shell\\verify");
    registry.removeKeyTree(".databin\\OpenWithProgids");
    const std::vector<RegistryStep> removal = unregisterPlan(registry, kExe);
    registry.apply(removal);
    EXPECT_EQ(registry.keyCount(), 0u);
    // Values already removed by hand are reported as not there and do not stop the rest of the
    // removal.
    EXPECT_EQ(std::count_if(removal.begin(), removal.end(),
                            [](const RegistryStep& step) { return step.line.starts_with("not there"); }),
              3);
}

}  // namespace
}  // namespace gui
