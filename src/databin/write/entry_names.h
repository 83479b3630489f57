// The unpack's name of one entry of an archive, and what that name says the entry is: read from
// the first bytes of the entry and of the one before it, as the unpack names them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "databin/format/entry_reader.h"

namespace databin {

// What an output name says of its entry: a model (.TMC), the companion after one (.TMCL), or
// neither (a numbered .dat, or any other name).
enum class EntryRole { Model, Companion, Plain };

// The role that the output name `name` gives its entry.
EntryRole roleOfName(std::string_view name);

struct ArchiveEntryName {
    std::string name;  // without a folder
    EntryRole role = EntryRole::Plain;
};

// The name the unpack gives entry `entryNumber` of the archive `reader` reads.
ArchiveEntryName archiveEntryName(EntryReader& reader, std::uint32_t entryNumber);

}  // namespace databin
