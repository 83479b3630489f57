// Naming one entry out of its table order: a companion's name comes from the entry before it.
#include "databin/write/entry_names.h"

#include "databin/format/output_name.h"

namespace databin {
EntryRole roleOfName(std::string_view name) {
    if (name.ends_with(".TMC")) return EntryRole::Model;
    if (namesCompanion(name)) return EntryRole::Companion;
    return EntryRole::Plain;
}

ArchiveEntryName archiveEntryName(EntryReader& reader, std::uint32_t entryNumber) {
    OutputNamer namer("");
    // Whether an entry is a companion depends only on whether the one before it is a model.
    if (entryNumber > 0) (void)namer.nameFor(entryNumber - 1, reader.readPrefix(entryNumber - 1).content);
    ArchiveEntryName named;
    named.name = namer.nameFor(entryNumber, reader.readPrefix(entryNumber).content);
    named.role = roleOfName(named.name);
    return named;
}

}  // namespace databin
