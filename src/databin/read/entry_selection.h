// Which entries a command works on: entry numbers and ranges of them, wildcard patterns on the
// entries' output names, and on their kinds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "databin/format/byte_order.h"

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
    // Entries whose kind (entryKind()) matches `pattern` (see globMatch): "dds", "tag:*".
    void addKind(std::string pattern);

    bool selectsAll() const { return all_; }
    // True when entries are selected by what their first bytes make them: a name or a kind.
    bool hasPatterns() const { return !patterns_.empty() || !kinds_.empty(); }
    // True when the entry is selected by its number alone.
    bool selectsNumber(std::uint64_t entryNumber) const;
    // True when a pattern matches the output name `name`.
    bool selectsName(std::string_view name) const;
    // True when a pattern matches the output name `name`, or a kind pattern the kind of the
    // content that begins with `prefix` (at least its first kKindPrefixSize bytes, when it has them).
    bool selectsEntry(std::string_view name, ByteView prefix) const;
    // True when a kind pattern matches `kind`, an entry's kind already told (entryKind()).
    bool selectsKind(std::string_view kind) const;

private:
    struct Range {
        std::uint32_t first;
        std::uint32_t last;
    };
    bool all_ = false;
    std::vector<Range> ranges_;
    std::vector<std::string> patterns_;
    std::vector<std::string> kinds_;
};

// What is said of a selector word that names no entry (say "20-10"), by the console and the
// window alike: "\"WORD\" is no entry number, range, pattern or kind". The word is as typed;
// the one who shows the line escapes it as it escapes any other word.
std::string badSelectorMessage(std::string_view word);

}  // namespace databin
