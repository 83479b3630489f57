// The console's lines for the library's events: the very bytes the commands have always printed.
#include "render/event_lines.h"

#include <gtest/gtest.h>

namespace render {
namespace {

using databin::EntryFault;

TEST(EventLines, EachEventGivesItsLine) {
    const databin::EntryProblem twoProblems[] = {{4, EntryFault::RecordPastEnd, 0x84, 0},
                                                 {4, EntryFault::StreamDamaged, 5, 90}};
    const databin::KindCount kinds[] = {{"data", 2, 18}, {"m\n", 1, 9}};
    struct Case {
        databin::Event event;
        std::string line;
    };
    const Case cases[] = {
        {databin::EntryFaultEvent{{3, EntryFault::StreamDamaged, 5, 90}},
         "ERROR!! Entry 3: its zlib stream is damaged after 5 of 90 bytes.\n"},
        {databin::EntryFaultEvent{{2, EntryFault::RecordPastEnd, 0x84, 0}},
         "ERROR!! Entry 2: its record at 0x00000084 runs past the end of the file.\n"},
        {databin::UnpackCountEvent{300}, "---Unpacked DataFile Count: 300\n"},
        {databin::OutputFileFailedEvent{7, "out/0007.dat", false},
         "ERROR!! Entry 7: can't write the output file out/0007.dat\n"},
        {databin::OutputFileFailedEvent{7, "a\nb", true},
         "ERROR!! Entry 7: the output file a\\x0ab is the archive being read; not written.\n"},
        {databin::OutputFolderFailedEvent{"_outData/"}, "ERROR!! Can't create the output directory _outData/\n"},
        {databin::ExtractSummaryEvent{3, 9, "mods\t", false}, "Extracted 3 of 9 entries to mods\\x09\n"},
        // The line of an empty selection has always shown the folder as typed.
        {databin::ExtractSummaryEvent{0, 9, "mods\t", true},
         "Extracted nothing: no entry of the 9 is selected; mods\t is not created\n"},
        {databin::VerifySummaryEvent{5, 1, 18446744073709551615u},
         "Checked 5 entries: 1 damaged, 18446744073709551615 bytes decoded\n"},
        {databin::OffsetTablePastEndEvent{70000},
         "ERROR!! Damaged databin file: its offset table of 70000 entries runs past the end of the file.\n"},
        {databin::ArchiveUnopenableEvent{"a\tb", databin::ArchiveUser::Reader},
         "ERROR!! Can't open the databin file a\\x09b\n"},
        {databin::ArchiveUnopenableEvent{"d.bin", databin::ArchiveUser::DirectoryImport},
         "ERROR!! Can't read the databin file d.bin\n"},
        {databin::ArchiveUnopenableEvent{"d.bin", databin::ArchiveUser::Compaction},
         "ERROR!! Can't open databin file d.bin\n"},
        {databin::ArchiveTooShortEvent{"d.bin", 47}, "ERROR!! d.bin is 47 bytes, too short to be a databin file.\n"},
        {databin::ArchiveBusyEvent{"d.bin"}, "ERROR!! d.bin is being updated; try again once the update is done.\n"},
        {databin::UnfinishedUpdateLockedEvent{"d.bin"},
         "ERROR!! d.bin has an unfinished update, and it cannot be opened for writing to roll it back.\n"},
        {databin::ForeignJournalEvent{"d.bin.j\n", "bad magic", "d.bin", false},
         "Ignored d.bin.j\\x0a (bad magic): not the journal of d.bin.\n"},
        {databin::ForeignJournalEvent{"d.bin.j", "bad magic", "d.bin", true},
         "ERROR!! d.bin.j (bad magic) is not the journal of d.bin; the archive is not changed while it lies there.\n"},
        {databin::UnjudgedJournalEvent{"d.bin.j", "unreadable", "d.bin"},
         "ERROR!! d.bin.j (unreadable) may hold an unfinished update of d.bin; the archive is not read while it lies "
         "there.\n"},
        {databin::SearchBeginEvent{}, ""},
        {databin::EntryFoundEvent{7, "0007\t.dat", "data", 1, 0x1F},
         "Entry 7: 0007\\x09.dat, data, 1 match, the first at 0x1F\n"},
        {databin::EntryFoundEvent{8, "0008.dat", "dds", 2, 0}, "Entry 8: 0008.dat, dds, 2 matches, the first at 0x0\n"},
        {databin::SearchSummaryEvent{5, 2, 18446744073709551615u, 1},
         "Searched 5 entries: 2 matched, 18446744073709551615 bytes searched\n"},
        {databin::RollbackEvent{"d.bin", "d.bin.j", true}, "Rolled back an unfinished update of d.bin.\n"},
        {databin::RollbackEvent{"d.bin", "d.bin.j", false},
         "ERROR!! Rolling back the unfinished update of d.bin failed; its journal d.bin.j is kept.\n"},
        {databin::ListBeginEvent{4096, 0x30, 0x100, 3}, ""},  // the table's header is the table's
        {databin::EntryListedEvent{4, "0004.dat", "data", 9, 9, false, 0x200, 0x40, {}}, ""},
        {databin::EntryListedEvent{4, "0004.dat", "data", 9, 9, false, 0x200, 0x40, twoProblems},
         "ERROR!! Entry 4: its record at 0x00000084 runs past the end of the file.\n"
         "ERROR!! Entry 4: its zlib stream is damaged after 5 of 90 bytes.\n"},
        {databin::ListSummaryEvent{3, 27, 4096, 5, kinds},
         "3 entries, 27 content bytes, 4096 archive bytes, 5 unused bytes\n"
         "kind   entries  content bytes\n"
         "data         2             18\n"
         "m\\x0a        1              9\n"},
        {databin::DiffBeginEvent{"old.bin", "new.bin", 3, 4}, ""},
        {databin::DiffFaultEvent{databin::DiffSide::New, "new\t.bin", {3, EntryFault::StreamDamaged, 5, 90}},
         "ERROR!! Entry 3 of new\\x09.bin: its zlib stream is damaged after 5 of 90 bytes.\n"},
        {databin::EntryDiffersEvent{databin::DiffChange::Changed, 2, "0002\n.dat", 18446744073709551615u, 7},
         "changed 2 0002\\x0a.dat (18446744073709551615 -> 7)\n"},
        {databin::EntryDiffersEvent{databin::DiffChange::Added, 3, "0003.dat", 0, 7}, "added 3 0003.dat\n"},
        {databin::EntryDiffersEvent{databin::DiffChange::Removed, 4, "0004.dat", 7, 0}, "removed 4 0004.dat\n"},
        {databin::OutputFolderNotEmptyEvent{"mod\t"},
         "ERROR!! The output directory mod\\x09 already holds files; nothing is written (--force writes over "
         "them).\n"},
        {databin::ModFolderEvent{"mod", 2, 0, false}, "Wrote 2 files to mod.\n"},
        {databin::ModFolderEvent{"mod", 3, 1, false},
         "Wrote 3 files to mod; ngpcImportDir cannot add entries, so it skips the 1 added.\n"},
        {databin::ModFolderEvent{"mod", 2, 1, true},
         "Wrote nothing to mod: a file could not be written, so the 2 written before it are removed.\n"},
        {databin::DiffSummaryEvent{1, 2, 3, 18446744073709551615u},
         "Changed 1, added 2, removed 3, unchanged 18446744073709551615.\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(lineOf(c.event), c.line);
}

}  // namespace
}  // namespace render
