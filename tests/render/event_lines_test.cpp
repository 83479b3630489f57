// The console's lines for the library's events: the very bytes the commands have always printed.
#include "render/event_lines.h"

#include <gtest/gtest.h>

namespace render {
namespace {

using databin::EntryFault;

TEST(EventLines, EachEventGivesItsLine) {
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
    };
    for (const Case& c : cases) EXPECT_EQ(lineOf(c.event), c.line);
}

}  // namespace
}  // namespace render
