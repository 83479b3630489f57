// The window's texts and the choices behind them: the title, the job line and progress bar, the
// close question, the status bar, the selection rules, the put-back preview and the sort order.
#include "gui/model/window_texts.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

// A job with a fixed title and no text; cancelRequested keeps its default, so the tests set it
// themselves.
JobProgress job(bool running, bool cancellable, bool measured = false, double fraction = 0) {
    JobProgress progress;
    progress.running = running;
    progress.title = "Checking every entry";
    progress.cancellable = cancellable;
    progress.measured = measured;
    progress.fraction = fraction;
    return progress;
}

TEST(WindowTexts, TitleNamesTheOpenArchive) {
    EXPECT_EQ(windowTitle(""), "databin");
    EXPECT_EQ(windowTitle("C:\\games\\DATA.BIN"), "C:\\games\\DATA.BIN - databin");
}

TEST(WindowTexts, JobLineProgressBarAndCancel) {
    JobProgress measured = job(true, true, true, 0.4567);
    measured.text = "3 of 7 entries";
    JobProgress cancelling = measured;
    cancelling.cancelRequested = true;
    JobProgress finished = measured;  // a job just done keeps its last figures
    finished.running = false;
    // The bar's first member is true only for a running job without a measure, and the second is
    // its position. A fraction of 0.4567 gives 457, rounded to the nearest thousandth, and 1.5 is
    // held at kProgressRange. A job that is not running reads Ready, whatever figures it still
    // carries, and one being cancelled cannot be cancelled again.
    const struct {
        JobProgress job;
        std::string label;
        ProgressBar bar;
        bool canCancel;
    } cases[] = {
        {JobProgress{}, "Ready", {false, 0}, false},
        {finished, "Ready", {false, 0}, false},
        {job(true, false), "Checking every entry", {true, 0}, false},
        {job(true, true, true, 1.5), "Checking every entry", {false, kProgressRange}, true},
        {measured, "Checking every entry: 3 of 7 entries", {false, 457}, true},
        {cancelling, "Checking every entry: 3 of 7 entries (cancelling)", {false, 457}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jobLabel(c.job), c.label);
        EXPECT_EQ(progressBar(c.job), c.bar) << c.label;
        EXPECT_EQ(canCancel(c.job), c.canCancel) << c.label;
    }
}

// No value means the window may close without asking. Otherwise the job's title opens the
// question.
TEST(WindowTexts, CloseAsksOnlyWhileAJobCancelWouldStopRuns) {
    EXPECT_EQ(closeQuestion(JobProgress{}), std::nullopt);
    EXPECT_EQ(closeQuestion(job(true, false)), std::nullopt);  // opening: short, waited for
    EXPECT_EQ(closeQuestion(job(true, true)),
              "Checking every entry is still running.\n\nStop it and close? An update stopped so is rolled back: "
              "the archive stays as it was.");
}

TEST(WindowTexts, StatusBarCountsRowsBytesAndSelection) {
    databin::Listing listing;
    // Entries 0 to 3 with sizes of 1000, 2000, 3000 and 4000 bytes.
    for (std::uint32_t number = 0; number < 4; ++number) {
        databin::ListedEntry entry;
        entry.entryNumber = number;
        entry.name = std::to_string(number) + ".dat";
        entry.size = 1000 * (number + 1);
        listing.entries.push_back(entry);
    }
    // This total is shown as the listing gives it; it is not the sum of the sizes above.
    listing.contentBytes = 1234567;
    listing.unusedBytes = 999;
    ArchiveRows rows;
    rows.setListing(std::move(listing));
    // The filter is a range of entry numbers and leaves entries 1, 2 and 3; no value returned
    // means it was accepted.
    ASSERT_EQ(rows.setFilter("1-3"), std::nullopt);
    // The selection holds row positions in the filtered list, not entry numbers: rows 0 and 2 are
    // entries 1 and 3, so 2000 + 4000 bytes.
    EXPECT_EQ(statusTexts(rows, std::nullopt, {0, 2}),
              (std::array<std::string, 4>{"3 of 4 entries", "1,234,567 content bytes", "999 unused bytes",
                                          "2 selected, 6,000 bytes"}));
    // The find text only changes the wording; the count still comes from the rows as they stand.
    EXPECT_EQ(statusTexts(rows, "camera", {})[0], "3 of 4 entries holding \"camera\"");
}

TEST(WindowTexts, SelectionRules) {
    const struct {
        std::size_t selected;
        bool extractOk;
        bool replaceOk;
    } cases[] = {{0, false, false}, {1, true, true}, {2, true, false}};
    // The functions return the problem as text, or no value when the selection will do: extracting
    // needs at least one row, replacing exactly one.
    for (const auto& c : cases) {
        EXPECT_EQ(extractSelectionProblem(c.selected).has_value(), !c.extractOk) << c.selected;
        EXPECT_EQ(replaceSelectionProblem(c.selected).has_value(), !c.replaceOk) << c.selected;
    }
    EXPECT_EQ(extractSelectionProblem(0), "Select the entries to extract first, or use Extract all.");
    EXPECT_EQ(replaceSelectionProblem(2), "Select the one entry to replace.");
    EXPECT_EQ(replaceQuestion(12, "0012.dat", "C:\\mods\\new.dat", false),
              "Replace entry 12 (0012.dat) with C:\\mods\\new.dat?");
    // The last argument says that the new file is itself an archive, which adds a second paragraph
    // to the question.
    EXPECT_EQ(replaceQuestion(12, "0012.dat", "C:\\b.bin", true),
              "Replace entry 12 (0012.dat) with C:\\b.bin?\n\nThat file is itself a databin archive.");
}

TEST(WindowTexts, PreviewIsCutAfterItsFirstLines) {
    const auto linesUpTo = [](std::size_t count) {
        std::string text;
        for (std::size_t line = 1; line <= count; ++line) text += "line " + std::to_string(line) + "\n";
        return text;
    };
    EXPECT_EQ(previewStart(""), "");
    EXPECT_EQ(previewStart("one line, no end"), "one line, no end");
    EXPECT_EQ(previewStart(linesUpTo(3)), linesUpTo(3));
    // Exactly kPreviewLines lines are shown whole; the dots appear only from one line more, and
    // stand on a line of their own.
    EXPECT_EQ(previewStart(linesUpTo(kPreviewLines)), linesUpTo(kPreviewLines));
    EXPECT_EQ(previewStart(linesUpTo(kPreviewLines + 1)), linesUpTo(kPreviewLines) + "...\n");
    EXPECT_EQ(previewStart(linesUpTo(400)), linesUpTo(kPreviewLines) + "...\n");
}

TEST(WindowTexts, HeadingClicksToggleTheSortAndItsArrow) {
    ArchiveRows rows;
    // Rows start out sorted by number, ascending, before any click.
    EXPECT_EQ(sortArrow(rows, Column::Number), SortArrow::Up);
    EXPECT_EQ(sortArrow(rows, Column::Name), SortArrow::None);
    // Each click: the column clicked, the arrows on Number and Name after it.
    const struct {
        Column clicked;
        SortArrow number;
        SortArrow name;
    } clicks[] = {
        {Column::Number, SortArrow::Down, SortArrow::None}, {Column::Number, SortArrow::Up, SortArrow::None},
        {Column::Name, SortArrow::None, SortArrow::Up},     {Column::Name, SortArrow::None, SortArrow::Down},
        {Column::Number, SortArrow::Up, SortArrow::None},
    };
    for (const auto& click : clicks) {
        // The direction is worked out from the present sort before sortBy() replaces it. Clicking
        // the sorted column turns it round, and clicking another starts ascending, even when the
        // column left behind was descending.
        rows.sortBy(click.clicked, ascendingAfterClick(rows, click.clicked));
        EXPECT_EQ(sortArrow(rows, Column::Number), click.number);
        EXPECT_EQ(sortArrow(rows, Column::Name), click.name);
    }
}

TEST(WindowTexts, RecentArchivesAreNumberedFromOne) {
    // The index counts from 0 and the text from 1; the `&` makes the digit the item's access key.
    EXPECT_EQ(recentMenuText(0, "C:\\a.bin"), "&1 C:\\a.bin");
    EXPECT_EQ(recentMenuText(7, "b.bin"), "&8 b.bin");
}

}  // namespace
}  // namespace gui
