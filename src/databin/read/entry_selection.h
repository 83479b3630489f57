// Which entries a command works on: entry numbers and ranges of them, and wildcard patterns on
// the entries' output names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace databin {

// How letters of a pattern meet those of a name: exactly, or with ASCII letters folded to one case.
enum class NameCase { Exact, IgnoreAscii };

// The system's own way with file names: ASCII case ignored on Windows, exact on POSIX.
NameCase systemNameCase();

// True when `name` matches `pattern` as a whole, byte for byte (ASCII letters in either case
// with IgnoreAscii), where '*' in the pattern stands for any run of bytes (the empty one too)
// and '?' for any one byte.
bool globMatch(std::string_view pattern, std::string_view name, NameCase nameCase = NameCase::Exact);

class EntrySelection {
public:
    // Every entry of the archive.
    static EntrySelection all();

    // Entries `first` to `last`, both included (first <= last).
    void addRange(std::uint32_t first, std::uint32_t last);
    // Entries whose output name, without its folder, matches `pattern` (see globMatch), in the
    // system's name case (systemNameCase).
    void addPattern(std::string pattern);

    bool selectsAll() const { return all_; }
    bool hasPatterns() const { return !patterns_.empty(); }
    // True when the entry is selected by its number alone.
    bool selectsNumber(std::uint64_t entryNumber) const;
    // True when a pattern matches the output name `name`.
    bool selectsName(std::string_view name) const;

private:
    struct Range {
        std::uint32_t first;
        std::uint32_t last;
    };
    bool all_ = false;
    std::vector<Range> ranges_;
    std::vector<std::string> patterns_;
};

}  // namespace databin
