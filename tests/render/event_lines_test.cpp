// The console's lines for the library's events: the very bytes the commands have always printed.
#include "render/event_lines.h"

#include <gtest/gtest.h>

namespace render {
namespace {

using databin::EntryFault;

// Each case hands one event to lineOf() and compares the returned text byte for byte, final
// newline included, so a changed space or capital letter fails just as a wrong number does. The
// inputs carry tabs and newlines where a name gets printed: those cases pin that a control
// character comes out as a visible escape, a tab as \x09 and a newline as \x0a, so that a name
// cannot break its line in two. The exception is the empty extract selection, whose folder keeps
// its raw tab.
TEST(EventLines, EachEventGivesItsLine) {
    // Two faults of the same entry, for the case where one EntryListedEvent has to give two lines,
    // in the order of this array. The meaning of the two trailing numbers depends on the fault:
    // RecordPastEnd prints the first as the record's offset, 0x84 as 0x00000084, and shows nothing
    // of the second, while StreamDamaged prints both, as "5 of 90 bytes". The array is declared
    // ahead of the table, so it is still alive while the loop reads the events built from it.
    const databin::EntryProblem twoProblems[] = {{4, EntryFault::RecordPastEnd, 0x84, 0},
                                                 {4, EntryFault::StreamDamaged, 5, 90}};
    // Name, number of entries and content bytes of each kind. They agree with the totals the
    // ListSummaryEvent case passes beside them: 2 + 1 = 3 entries and 18 + 9 = 27 content bytes;
    // keep the two in step when changing either. The newline in the second name shows that padding
    // is applied after escaping: m\x0a takes five columns, so eight spaces follow it where "data"
    // has nine.
    const databin::KindCount kinds[] = {{"data", 2, 18}, {"m\n", 1, 9}};
    // An event with the whole text expected for it. Aggregate initialization relies on this order
    // of the members.
    struct Case {
        // The cases name a concrete event type, which converts to databin::Event here, so one
        // table and one loop serve them all.
        databin::Event event;
        // This holds several lines when one event prints several, and is empty for an event that
        // must print nothing, such as SearchBeginEvent or an EntryListedEvent without problems. In
        // the literals a doubled backslash stands for one printed backslash: a\\x0ab is the escape
        // \x0a followed by the name's own letter b, whereas a single \t is a real tab byte in the
        // output.
        std::string line;
    };
    // Events that share a type differ in the one field that picks the wording:
    // ArchiveUnopenableEvent has a sentence for each ArchiveUser, and the flag of
    // ForeignJournalEvent turns an "Ignored" note into an error. A count of 1 gives "1 match", 2
    // gives "2 matches". Search offsets are unpadded uppercase hexadecimal, 0x1F or 0x0, unlike
    // the eight digits of a record's offset. The count 18446744073709551615 is the largest 64-bit
    // unsigned value, which would print differently if it were narrowed or treated as signed on
    // the way.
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
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every case that differs.
    for (const Case& c : cases) EXPECT_EQ(lineOf(c.event), c.line);
}

// The writing commands' lines: the import's fixed ones and its paths as typed, the newer
// commands' names escaped.
TEST(EventLines, EachUpdateEventGivesItsLine) {
    using databin::CompressFailure;
    // Local to this test like the table it serves, so either test can change its own shape of case
    // without touching the other.
    struct Case {
        databin::Event event;
        // Whether a tab is written here as \t or as \\x09 is the point of several cases: the first
        // expects the path exactly as typed, the second its escaped form.
        std::string line;
    };
    // ArchiveNotWritableEvent and NewFileFailedEvent appear with the same name under both values
    // of their flag: true leaves the tab raw, false escapes it. FolderMismatchEvent mixes the two
    // in one line, escaping the file's name but not the archive's path. CompactSummaryEvent
    // carries the sizes before and after and prints their difference, 5000 - 3000 = 2000 bytes
    // reclaimed. Its last flag, like that of the replace events, changes the report into "Would
    // ...". CompactFailure-style steps select the sentence, while CompressFailure::None and
    // EntryUnchangedEvent give no text. Designated initializers leave the unnamed members of
    // CompactRefusedEvent at their defaults.
    const Case cases[] = {
        {databin::DestFileIdTooBigEvent{4294967295u}, "ERROR!! destFileId 4294967295 is too big.\n"},
        {databin::ImportSizeEvent{20000}, "Info: dat size = 20000\n"},
        {databin::ImportResultEvent{true}, "\nSuccess!!\n\n"},
        {databin::ImportResultEvent{false}, "\nFailed!!\n\n"},
        {databin::ImportUndoFailedEvent{"d\t.bin"},
         "ERROR!! Undoing the failed update of d\t.bin failed too; the next command rolls it back.\n"},
        {databin::ArchiveUnopenableEvent{"d.bin", databin::ArchiveUser::Import},
         "ERROR!! Parse databin file Failed!!\n"},
        {databin::ArchiveNotWritableEvent{"d\t.bin", true}, "ERROR!! Open databin file d\t.bin for writing failed.\n"},
        {databin::ArchiveNotWritableEvent{"d\t.bin", false},
         "ERROR!! Open databin file d\\x09.bin for writing failed.\n"},
        {databin::ArchiveHeldElsewhereEvent{"d.bin"},
         "ERROR!! Another program, such as the game, has it open; close that program and try again.\n"},
        {databin::NewFileFailedEvent{"n\t", CompressFailure::CantOpen, true},
         "ERROR!! Can't open the data file to read: n\t\n"},
        {databin::NewFileFailedEvent{"n\t", CompressFailure::CantOpen, false},
         "ERROR!! Can't open the data file to read: n\\x09\n"},
        {databin::NewFileFailedEvent{"n", CompressFailure::CantRead, true}, "ERROR!! Can't read the data file: n\n"},
        {databin::NewFileFailedEvent{"n", CompressFailure::TooBig, true},
         "ERROR!! The data file n is 4 GiB or larger, more than an entry can hold.\n"},
        {databin::NewFileFailedEvent{"n", CompressFailure::NoMemory, true},
         "ERROR!! Not enough memory to compress the data file n\n"},
        {databin::NewFileFailedEvent{"n", CompressFailure::Zlib, true}, "ERROR!! Compress data error! n\n"},
        {databin::NewFileFailedEvent{"n", CompressFailure::None, true}, ""},
        {databin::CancelledEvent{"d\n.bin"}, "Cancelled; d\\x0a.bin is unchanged.\n"},
        {databin::FolderMismatchEvent{"0003\t.dat", 3, "d\t.bin", "a.TMC"},
         "ERROR!! 0003\\x09.dat does not fit entry 3 of d\t.bin, which the archive names a.TMC: is the folder made for "
         "another archive? Nothing is changed; --force puts it back anyway.\n"},
        {databin::FolderUnreadableEvent{"m\t"}, "ERROR!! Can't read the folder m\\x09\n"},
        {databin::FileSkippedEvent{"l\t", databin::SkipReason::Link}, "Skipped l\\x09: a link, not followed.\n"},
        {databin::FileSkippedEvent{"sub", databin::SkipReason::NotRegular}, "Skipped sub: not a regular file.\n"},
        {databin::FileSkippedEvent{"x.txt", databin::SkipReason::NotAName}, "Skipped x.txt: not an entry's name.\n"},
        {databin::FileSkippedEvent{"9999.dat", databin::SkipReason::NoSuchEntry, 9999},
         "Skipped 9999.dat: the archive has no entry 9999.\n"},
        {databin::EntryNamedTwiceEvent{"0001.dat", "0001.TMC", 1},
         "ERROR!! 0001.dat and 0001.TMC both name entry 1.\n"},
        {databin::RecordPastEndForFileEvent{2, "0002\t.dat"},
         "ERROR!! Entry 2: its record runs past the end of the file; 0002\\x09.dat cannot replace it.\n"},
        {databin::EntryReplacedEvent{4294967295u, "a\tb", 4294967295u, 8, false},
         "Replaced entry 4294967295 with a\\x09b: 4294967295 bytes (8 stored).\n"},
        {databin::EntryReplacedEvent{7, "0007.dat", 0, 8, true},
         "Would replace entry 7 with 0007.dat: 0 bytes (8 stored).\n"},
        {databin::EntryUnchangedEvent{7, "0007.dat", 10}, ""},
        {databin::ImportDirSummaryEvent{2, 3, 1, false}, "Replaced 2, unchanged 3, skipped 1.\n"},
        {databin::ImportDirSummaryEvent{0, 0, 0, true}, "Would replace 0, unchanged 0, skipped 0.\n"},
        {databin::ArchiveWriteFailedEvent{"d\t", false}, "ERROR!! Writing d\\x09 failed; it is unchanged.\n"},
        {databin::ArchiveWriteFailedEvent{"d", true},
         "ERROR!! Writing d failed, and so did undoing it; the next command rolls it back.\n"},
        {databin::BackupDamagedEvent{5},
         "ERROR!! A backup cannot hold entry 5 as it is, so nothing is changed; --force backs up what can be read.\n"},
        {databin::BackupNameTakenEvent{"b\t", "0001.dat"},
         "ERROR!! The backup folder b\\x09 already holds 0001.dat; nothing is changed.\n"},
        {databin::BackupFailedEvent{"b", "d\t", databin::BackupStep::CreateFolder},
         "ERROR!! Can't create the backup folder b; d\\x09 is unchanged.\n"},
        {databin::BackupFailedEvent{"b/0001.dat", "d", databin::BackupStep::WriteFile},
         "ERROR!! Can't write the backup file b/0001.dat; d is unchanged.\n"},
        {databin::BackupFailedEvent{"b", "d", databin::BackupStep::WriteFolder},
         "ERROR!! Can't write the backup folder b; d is unchanged.\n"},
        {databin::CompactDamagedEvent{"d\t", {3, databin::EntryFault::StreamDamaged, 5, 90}},
         "ERROR!! Damaged databin file d\\x09, not compacted: entry 3: its zlib stream is damaged after 5 of 90 "
         "bytes.\n"},
        {databin::CompactRefusedEvent{.archivePath = "d", .noEntries = true},
         "ERROR!! d has no entries; not compacted (--force compacts it anyway).\n"},
        {databin::CompactRefusedEvent{.archivePath = "d", .reclaimed = 600, .archiveSize = 1000},
         "ERROR!! Compacting d would remove 600 of its 1000 bytes, more than half; not compacted (--force compacts it "
         "anyway).\n"},
        {databin::CompactFailedEvent{"d.tmp\t", "d", databin::CompactStep::Create},
         "ERROR!! Can't create d.tmp\\x09; d is left as it was.\n"},
        {databin::CompactFailedEvent{"d.tmp", "d", databin::CompactStep::Write},
         "ERROR!! Can't write d.tmp; d is left as it was.\n"},
        {databin::CompactFailedEvent{"d.tmp", "d\t", databin::CompactStep::Replace},
         "ERROR!! Can't put d.tmp in the place of d\\x09; d\\x09 is left as it was.\n"},
        {databin::CompactSummaryEvent{"d\t", 5000, 3000, false},
         "Compacted d\\x09: 2000 bytes reclaimed, 3000 bytes now.\n"},
        {databin::CompactSummaryEvent{"d", 18446744073709551615u, 0, true},
         "Would compact d: 18446744073709551615 bytes reclaimed, 0 bytes now.\n"},
    };
    // The expected line is also streamed as the failure message, which identifies the case; for
    // the cases that expect no text that message is empty.
    for (const Case& c : cases) EXPECT_EQ(lineOf(c.event), c.line) << c.line;
}

}  // namespace
}  // namespace render
