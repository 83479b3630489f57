// The window's model against real archives: opening, extracting a selection as ngpcExtract
// does, checking, replacing an entry, putting a folder back and compacting, each action's
// messages those of the command-line tool.
#include "gui/model/archive_browser.h"
#include "gui/model/window_texts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "cli/console_events.h"
#include "databin/format/entry_reader.h"
#include "databin/read/extract.h"
#include "databin/read/find.h"
#include "databin/read/needle_search.h"
#include "databin/read/selector_words.h"
#include "databin/store/archive_reading.h"
#include "databin/write/import_dir.h"
#include "support/scratch_dir.h"

namespace gui {
namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

using archive_builder::Bytes;
using test_support::readTree;
using test_support::ScratchDir;

// Some tests depend on this value: the extract test spells out "120 of 120", the filter names
// entries 40-45, and the cancelled extract needs well over 10 entries so that there is work left
// to cancel.
constexpr std::uint32_t kEntryCount = 120;

// Gives each test a scratch directory with a sample DATA.BIN and a browser that has not opened it
// yet. Actions on the browser only queue jobs for a worker, so a test calls settle() before it
// looks at rows, messages or files. To cancel a job, it sets cancelWhen while the worker is idle
// and then starts the action.
struct BrowserTest : testing::Test {
    void SetUp() override {
        archive_builder::SampleOptions options;
        options.entryCount = kEntryCount;
        options.meanEntrySize = 2000;
        ASSERT_TRUE(archive_builder::writeFile("DATA.BIN", archive_builder::sampleArchive(options).build()));
    }

    // Runs what was queued and applies it, as the window does on its timer.
    void settle() {
        // The first wait lets the queued job finish, and update() then applies its result on the
        // test's thread. Applying may start further work, such as reloading the rows after a
        // change, so the loop waits and updates again until update() returns false.
        browser.jobs().waitIdle();
        while (browser.update()) browser.jobs().waitIdle();
    }

    void openSample() {
        browser.open("DATA.BIN");
        settle();
        // An ASSERT in a helper returns from the helper only; the calling test goes on after the
        // failure.
        ASSERT_EQ(browser.rows().rowCount(), kEntryCount);
    }

    // Cancels the running job the first time `cancelWhen` holds for its progress. Called from
    // the job's own notifications, on the worker, before the job goes on: every figure shows.
    void cancelIfDue() {
        // The `cancelled` flag makes this fire once. Without it, a job that runs later in the same
        // test and meets the condition would be cancelled too.
        if (!cancelWhen || cancelled) return;
        const JobProgress progress = browser.jobs().progress();
        if (!progress.running || !cancelWhen(progress)) return;
        // Set before cancel(), so that a notification arriving during that call returns at the
        // first check.
        cancelled = true;
        browser.jobs().cancel();
    }

    // The cancelled update left every file of the scratch folder as it was: the archive byte for
    // byte, and no journal or new file beside it.
    void expectCancelledUnchanged(const std::map<std::string, Bytes>& before) {
        // Checked because the rest could mislead if the condition never held: the job would then
        // have run to its end. `before` must be a snapshot taken after the test's last own write
        // and before the action starts.
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(readTree("."), before);
        EXPECT_TRUE(browser.messages().ends_with("Cancelled; DATA.BIN is unchanged.\n")) << browser.messages();
        EXPECT_EQ(browser.rows().rowCount(), kEntryCount);
    }

    // The order of the members matters. The scratch directory is made first, so DATA.BIN lands in
    // it, and is removed last, after the browser has gone.
    ScratchDir scratch;
    std::function<bool(const JobProgress&)> cancelWhen;
    // Atomic because the worker sets it in cancelIfDue while the test's thread reads it.
    std::atomic<bool> cancelled{false};
    // Declared last and so destroyed first: its callback uses cancelWhen and cancelled from the
    // worker, and both must outlive it.
    ArchiveBrowser browser{[this] { cancelIfDue(); }, std::chrono::milliseconds(0)};
};

// Opens the archive anew from disk, so the result shows what was really written and not what the
// browser holds in memory. GoogleTest's ASSERT macros need a void function, hence the EXPECT
// followed by an empty result.
Bytes contentOf(const std::string& archivePath, std::uint32_t entryNumber) {
    std::optional<databin::OpenArchive> archive = databin::openArchive(archivePath, console);
    EXPECT_TRUE(archive);
    if (!archive) return {};
    databin::EntryReader reader(archive->dataBin, archive->file);
    const databin::ByteView content = reader.read(entryNumber).content;
    // Copies the bytes out, because the view must not be used once the reader and the archive are
    // gone at the end of this function.
    return Bytes(content.begin(), content.end());
}

TEST_F(BrowserTest, OpenShowsTheListingAndRemembersTheArchive) {
    openSample();
    EXPECT_EQ(browser.archivePath(), "DATA.BIN");
    EXPECT_EQ(browser.recent().paths(), std::vector<std::string>{"DATA.BIN"});
    EXPECT_EQ(browser.rows().listing().entries.size(), kEntryCount);
    EXPECT_EQ(browser.messages(), "");
}

TEST_F(BrowserTest, OpeningWhatIsNoArchiveKeepsTheShownOneAndSaysWhy) {
    openSample();
    browser.open("missing.bin");
    settle();
    EXPECT_EQ(browser.archivePath(), "DATA.BIN");
    EXPECT_EQ(browser.messages(), "ERROR!! Can't open the databin file missing.bin\n");
}

TEST_F(BrowserTest, ExtractWritesWhatNgpcExtractWrites) {
    openSample();
    ASSERT_EQ(browser.rows().setFilter("*.TMC 40-45"), std::nullopt);
    // entryNumbers takes row positions, not entry numbers, so this fills in 0, 1, 2 and so on to
    // pick each row the filter left.
    std::vector<std::size_t> shown(browser.rows().rowCount());
    for (std::size_t row = 0; row < shown.size(); ++row) shown[row] = row;
    const std::vector<std::uint32_t> picked = browser.rows().entryNumbers(shown);
    browser.extract(picked, "picked");
    settle();

    testing::internal::CaptureStdout();
    // The expected side takes the command's route: the picked numbers become selector words, which
    // are parsed back into a selection.
    const databin::SelectionWords words = databin::parseSelection(selectorWordsFor(picked));
    cli::ConsoleEvents events;
    (void)databin::extractEntries("DATA.BIN", "expected", words.selection, events);
    const std::string expectedMessages = testing::internal::GetCapturedStdout();
    EXPECT_EQ(readTree("picked"), readTree("expected"));
    // Guards against an empty pick, which extract() takes to mean everything: 120 files would then
    // stand against a count of 0.
    EXPECT_EQ(readTree("picked").size(), picked.size());
    std::string messages = browser.messages();
    // The two runs differ in the name of their output folder, so the first "picked", 6 letters
    // long, is swapped for "expected" before comparing. If the name is not in the messages,
    // replace throws and the test fails.
    EXPECT_EQ(messages.replace(messages.find("picked"), 6, "expected"), expectedMessages);
}

TEST_F(BrowserTest, ExtractEverythingWhenNothingIsPicked) {
    openSample();
    browser.extract({}, "all");
    settle();
    EXPECT_EQ(readTree("all").size(), kEntryCount);
    EXPECT_EQ(browser.messages(), "Extracted 120 of 120 entries to all\n");
}

TEST_F(BrowserTest, VerifyListsTheDamagedEntries) {
    archive_builder::ArchiveBuilder builder;
    for (int i = 0; i < 4; ++i) {
        archive_builder::Entry entry = archive_builder::compressedEntry(Bytes(3000, static_cast<std::uint8_t>(i)));
        // Damages one byte in the middle of the compressed stream of entry 2. XOR with a nonzero
        // value is certain to change the byte, whatever it was.
        if (i == 2) entry.stored[entry.stored.size() / 2] ^= 0x55;
        builder.add(entry);
    }
    ASSERT_TRUE(archive_builder::writeFile("DAMAGED.BIN", builder.build()));
    browser.open("DAMAGED.BIN");
    settle();
    browser.verify();
    settle();
    ASSERT_EQ(browser.damaged().size(), 1u);
    EXPECT_EQ(browser.damaged()[0].entryNumber, 2u);
    EXPECT_EQ(damagedText(browser.damaged()).rfind("ERROR!! Entry 2: ", 0), 0u);
    EXPECT_NE(browser.messages().find("Checked 4 entries: 1 damaged"), std::string::npos);
}

TEST_F(BrowserTest, ReplaceEntryWritesTheFileAndReloads) {
    openSample();
    const Bytes replacement(5000, 0x42);
    ASSERT_TRUE(archive_builder::writeFile("new.dat", replacement));
    // Collects each answer in order, so the final comparison also proves that the callback ran
    // exactly once per replacement, first with true and then with false.
    std::vector<bool> told;
    browser.replaceEntry(7, "new.dat", [&](bool replaced) { told.push_back(replaced); });
    settle();
    EXPECT_EQ(contentOf("DATA.BIN", 7), replacement);
    // contentOf above checked the file on disk; this checks the rows in memory, which show the new
    // size only if the listing was reloaded.
    EXPECT_EQ(browser.rows().listing().entries[7].size, 5000u);
    EXPECT_EQ(browser.messages(), "Info: dat size = 5000\n\nSuccess!!\n\n");
    // A file that cannot be read replaces nothing, and says so to whoever waits on it.
    browser.replaceEntry(8, "missing.dat", [&](bool replaced) { told.push_back(replaced); });
    settle();
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

// The preview is the folder import's dry run; the put-back with a backup folder writes the old
// contents there first, as ngpcImportDir --backup does.
TEST_F(BrowserTest, ImportFolderShowsTheDryRunThenPutsBackWithABackup) {
    openSample();
    browser.extract({3, 4}, "mods");
    settle();
    // Either of the two extracted files may come first, as the iteration order is unspecified. The
    // entry number is therefore read from the name, where stoul stops at the first non-digit.
    const std::filesystem::path changed = *std::filesystem::directory_iterator("mods");
    const std::uint32_t changedEntry = std::stoul(changed.filename().string());
    // Has to be read before the import, since it is compared with the backup at the end.
    const Bytes oldContent = contentOf("DATA.BIN", changedEntry);
    ASSERT_TRUE(archive_builder::writeFile(changed.string(), Bytes(64, 0x17)));
    // The folder now holds one file of each kind: the rewritten one to replace, the other
    // extracted one unchanged, and this one, whose name gives no entry number, to skip. That is
    // where the 1, 1 and 1 in the summary come from.
    ASSERT_TRUE(archive_builder::writeFile("mods/notes.txt", Bytes(3, 0x20)));

    browser.previewFolder("mods");
    settle();
    std::optional<FolderPreview> preview = browser.takeFolderPreview();
    ASSERT_TRUE(preview);
    EXPECT_FALSE(browser.takeFolderPreview());  // once
    EXPECT_TRUE(preview->usable);
    EXPECT_EQ(preview->dir, "mods");
    EXPECT_EQ(preview->archive, "DATA.BIN");
    databin::ImportDirOptions dryRun;
    dryRun.dryRun = true;
    testing::internal::CaptureStdout();
    ASSERT_EQ(databin::importDir("mods", "DATA.BIN", console, dryRun), databin::ImportDirResult::Done);
    EXPECT_EQ(preview->lines, testing::internal::GetCapturedStdout());
    EXPECT_NE(preview->lines.find("Would replace 1, unchanged 1, skipped 1.\n"), std::string::npos) << preview->lines;
    EXPECT_EQ(contentOf("DATA.BIN", changedEntry), oldContent);  // nothing written yet

    browser.importFolder("mods", "backup");
    settle();
    EXPECT_EQ(contentOf("DATA.BIN", changedEntry), Bytes(64, 0x17));
    EXPECT_TRUE(browser.messages().ends_with("Replaced 1, unchanged 1, skipped 1.\n")) << browser.messages();
    EXPECT_EQ(browser.rows().listing().entries[changedEntry].size, 64u);
    const std::map<std::string, Bytes> backup = readTree("backup");
    // Only the replaced entry is backed up; the unchanged one has no old content to save.
    ASSERT_EQ(backup.size(), 1u);
    EXPECT_EQ(backup.begin()->second, oldContent);
}

// A folder dropped with another archive: that archive is shown by the time the question comes.
TEST_F(BrowserTest, APreviewIntoAnotherArchiveOpensItFirst) {
    openSample();
    std::filesystem::copy_file("DATA.BIN", "OTHER.BIN");
    browser.extract({3}, "mods");
    settle();
    // The second argument names an archive other than the one shown. OTHER.BIN is a copy of
    // DATA.BIN, so the file extracted for entry 3 fits it as well.
    browser.previewFolder("mods", "OTHER.BIN");
    settle();
    EXPECT_EQ(browser.archivePath(), "OTHER.BIN");
    const std::optional<FolderPreview> preview = browser.takeFolderPreview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->usable);
    EXPECT_EQ(preview->archive, "OTHER.BIN");
}

TEST_F(BrowserTest, APreviewThatCannotRunSaysWhy) {
    openSample();
    browser.previewFolder("no such folder");
    settle();
    const std::optional<FolderPreview> preview = browser.takeFolderPreview();
    ASSERT_TRUE(preview);
    // A preview that fails is still handed over, with usable false and the error as its lines, so
    // whoever asked gets an answer.
    EXPECT_FALSE(preview->usable);
    EXPECT_EQ(preview->lines, "ERROR!! Can't read the folder no such folder\n");
}

TEST_F(BrowserTest, CompactShowsWhatItReclaimsThenReclaimsIt) {
    openSample();
    ASSERT_TRUE(archive_builder::writeFile("small.dat", Bytes(10, 1)));
    browser.replaceEntry(0, "small.dat");
    settle();
    const std::uint64_t unused = browser.rows().listing().unusedBytes;
    // A precondition: putting 10 bytes in place of entry 0 has to leave a gap, or there would be
    // nothing to reclaim and the checks below would prove nothing.
    ASSERT_GT(unused, 0u);
    EXPECT_NE(browser.compactPreview().find(std::to_string(unused) + " bytes that no entry uses"), std::string::npos);
    browser.compact();
    settle();
    EXPECT_NE(browser.messages().find("Compacted DATA.BIN: "), std::string::npos) << browser.messages();
    EXPECT_LT(browser.rows().listing().unusedBytes, unused);
}

// Finding narrows the rows to the entries the filter picks that hold the needle, with ngpcFind's
// lines in the messages; showing all found brings the filter's rows back.
TEST_F(BrowserTest, FindShowsTheEntriesThatHoldTheNeedle) {
    using namespace std::string_literals;
    archive_builder::ArchiveBuilder builder;
    // Stored: streams of so few bytes would be longer than the texts.
    const std::vector<std::string> contents = {"a Hello world", "nothing here",     "HELLO again, hello",
                                               "hello",         "H\0e\0l\0l\0o\0"s, "plain"};
    for (const std::string& content : contents) {
        builder.add(archive_builder::storedEntry(Bytes(content.begin(), content.end())));
    }
    ASSERT_TRUE(archive_builder::writeFile("TEXT.BIN", builder.build()));
    struct Case {
        std::string filter;
        bool ignoreCase;
        bool utf16;
        std::vector<std::uint32_t> shown;
    };
    // Entries 2 and 3 hold a lower-case "hello". Ignoring case adds entry 0, which the filter 1-3
    // takes away again. UTF-16 alone adds nothing, because entry 4 has a capital H; together with
    // ignoring case it adds entry 4.
    const Case cases[] = {
        {"", false, false, {2, 3}}, {"", true, false, {0, 2, 3}},   {"1-3", true, false, {2, 3}},
        {"", false, true, {2, 3}},  {"", true, true, {0, 2, 3, 4}},
    };
    browser.open("TEXT.BIN");
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter + (c.ignoreCase ? " ignoring case" : "") + (c.utf16 ? " utf16" : ""));
        ASSERT_EQ(browser.rows().setFilter(c.filter), std::nullopt);
        const std::size_t filtered = browser.rows().rowCount();
        // Messages pile up over the cases, so only the text after this length belongs to the
        // search about to run.
        const std::size_t messagesBefore = browser.messages().size();
        browser.find("hello", c.ignoreCase, c.utf16);
        settle();
        std::vector<std::uint32_t> shown;
        for (std::size_t row = 0; row < browser.rows().rowCount(); ++row) {
            shown.push_back(browser.rows().entryAt(row).entryNumber);
        }
        EXPECT_EQ(shown, c.shown) << browser.messages();
        EXPECT_EQ(browser.foundNeedle(), "hello");

        databin::FindRequest request{{"hello"}, c.ignoreCase};
        // The UTF-16 form is a second needle beside the plain one, not in its place, which is why
        // entries 2 and 3 are still found with utf16 set.
        if (c.utf16) request.needles.push_back(databin::utf16leOf("hello"));
        testing::internal::CaptureStdout();
        (void)databin::findInArchive("TEXT.BIN", browser.rows().selection(), request, console);
        EXPECT_EQ(browser.messages().substr(messagesBefore), testing::internal::GetCapturedStdout());

        browser.showAllFound();
        EXPECT_EQ(browser.rows().rowCount(), filtered);
        EXPECT_EQ(browser.foundNeedle(), std::nullopt);
    }
}

TEST_F(BrowserTest, ACancelledExtractSaysSo) {
    openSample();
    // Cancels once at least 10 of the 120 entries are done. The worker may finish a few more
    // before it stops, so the test checks how the messages begin and end and leaves the count
    // open.
    cancelWhen = [](const JobProgress& progress) {
        return progress.title.starts_with("Extracting") && progress.walk.entriesDone >= 10;
    };
    browser.extract({}, "all");
    settle();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(browser.messages().starts_with("Extracted ")) << browser.messages();
    EXPECT_TRUE(
        browser.messages().ends_with(" entries to all\nCancelled; the entries extracted before it stay in all.\n"))
        << browser.messages();
}

TEST_F(BrowserTest, CancellingAFolderPutBackRollsItBack) {
    openSample();
    const std::vector<std::uint32_t> entries = {3, 4, 5, 6};
    browser.extract(entries, "mods");
    settle();
    for (const auto& file : std::filesystem::directory_iterator("mods")) {
        // Each of the four files gets new content, so all of them are due to be replaced and the
        // job really reaches its writing stage.
        ASSERT_TRUE(archive_builder::writeFile(file.path().string(), Bytes(3000, 0x5A)));
    }
    const std::map<std::string, Bytes> before = readTree(".");
    // Every file compared, and at least the first written into the archive.
    cancelWhen = [&](const JobProgress& progress) {
        // With four entries, comparing brings entriesDone to 4, so a value of 5 means that writing
        // has begun and there is something to roll back.
        return progress.title.starts_with("Putting") && progress.walk.entriesDone > entries.size();
    };
    browser.importFolder("mods");
    settle();
    expectCancelledUnchanged(before);
    EXPECT_EQ(browser.messages().find("Replaced"), std::string::npos) << browser.messages();
}

TEST_F(BrowserTest, CancellingAReplacementLeavesTheEntry) {
    openSample();
    ASSERT_TRUE(archive_builder::writeFile("new.dat", Bytes(5000, 0x42)));
    const std::map<std::string, Bytes> before = readTree(".");
    // Holds at the first notification of the running job, whatever its progress figures are.
    cancelWhen = [](const JobProgress& progress) { return progress.title.starts_with("Replacing"); };
    browser.replaceEntry(7, "new.dat");
    settle();
    expectCancelledUnchanged(before);
    // An exact match, possible because opening the sample printed nothing. The size line comes
    // before the cancellation, and no "Success!!" may follow it.
    EXPECT_EQ(browser.messages(), "Info: dat size = 5000\nCancelled; DATA.BIN is unchanged.\n");
}

TEST_F(BrowserTest, CancellingACompactionKeepsTheOldFile) {
    openSample();
    ASSERT_TRUE(archive_builder::writeFile("small.dat", Bytes(10, 1)));
    browser.replaceEntry(0, "small.dat");
    settle();
    ASSERT_GT(browser.rows().listing().unusedBytes, 0u);
    const std::map<std::string, Bytes> before = readTree(".");
    // The first bytes are copied into the new file.
    cancelWhen = [](const JobProgress& progress) {
        return progress.title == "Compacting" && progress.walk.storedDone > 0;
    };
    browser.compact();
    settle();
    expectCancelledUnchanged(before);
}

}  // namespace
}  // namespace gui
