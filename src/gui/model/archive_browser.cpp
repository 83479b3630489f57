// ArchiveBrowser: each action a job over the library function its command calls, its events
// worded for the messages pane as the command prints them.
#include "gui/model/archive_browser.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "databin/read/extract.h"
#include "databin/read/find.h"
#include "databin/read/needle_search.h"
#include "databin/read/verify.h"
#include "databin/store/archive_reading.h"
#include "databin/write/compact.h"
#include "databin/write/import.h"
#include "databin/write/import_dir.h"
#include "gui/model/message_events.h"
#include "gui/model/window_texts.h"
#include "platform/thread_count.h"

namespace gui {

// Jobs and their finishes hold a plain `this`, so the browser must stay at the same address and
// outlive whatever it has pushed.
ArchiveBrowser::ArchiveBrowser(std::function<void()> notify, std::chrono::milliseconds progressEvery)
    : jobs_(std::move(notify), progressEvery) {}

// Text is only ever added at the end here, so the lines of successive jobs stand in the order in
// which their finishes ran.
void ArchiveBrowser::appendMessages(const std::string& text) { messages_ += text; }

void ArchiveBrowser::open(const std::string& path) {
    // The work reads its captures and leaves the browser's members alone; those change in the
    // finish it returns. This is the one job pushed with false, and the one whose work ignores its
    // JobContext.
    jobs_.push("Opening " + path, false, [this, path](JobContext&) -> JobQueue::Finish {
        MessageEvents events;
        // Shared, so that the finish takes over the listing the work filled by copying a pointer,
        // not the listing.
        auto listing = std::make_shared<std::optional<databin::Listing>>();
        // The opened archive lives only for this block: it is gone again before the finish runs,
        // and the listing has to stand without it.
        if (std::optional<databin::OpenArchive> archive = databin::openArchive(path, events)) {
            *listing = databin::makeListing(*archive, platform::threadCount());
        }
        return [this, path, listing, printed = events.lines()] {
            appendMessages(printed);
            // After a failed opening only the messages change: the archive shown before keeps its
            // path, its rows and its search.
            if (!*listing) return;
            // Set in the finish, not at the push: an action pushed before this point still
            // captures the former archive's path.
            archivePath_ = path;
            rows_.setListing(std::move(**listing));
            // The needle described rows of the listing just replaced.
            foundNeedle_.reset();
            recent_.add(path);
        };
    });
}

void ArchiveBrowser::reload() {
    // Only queues another opening, so the rows stay as they were until that job's finish has run.
    if (hasArchive()) open(archivePath_);
}

void ArchiveBrowser::extract(const std::vector<std::uint32_t>& entryNumbers, const std::string& outDir) {
    // No entry numbers means the whole archive, not nothing.
    const databin::EntrySelection selection =
        entryNumbers.empty() ? databin::EntrySelection::all() : selectionOf(entryNumbers);
    // The path is copied at the push, so opening another archive while this waits does not
    // redirect the extraction.
    jobs_.push("Extracting to " + outDir, true,
               [this, path = archivePath_, outDir, selection](JobContext& context) -> JobQueue::Finish {
                   MessageEvents events;
                   (void)databin::extractEntries(path, outDir, selection, events, &context, platform::threadCount());
                   // The extract's own line counts the entries written, as when it meets a fault.
                   if (context.stopRequested()) events.add(extractCancelledLine(outDir));
                   return [this, printed = events.lines()] { appendMessages(printed); };
               });
}

void ArchiveBrowser::verify() {
    jobs_.push("Checking every entry", true, [this, path = archivePath_](JobContext& context) -> JobQueue::Finish {
        MessageEvents events;
        (void)databin::verifyArchive(path, events, &context, platform::threadCount());
        // The damage found replaces that of the previous check instead of adding to it.
        return [this, printed = events.lines(), damaged = events.damaged()] {
            appendMessages(printed);
            damaged_ = damaged;
        };
    });
}

void ArchiveBrowser::find(const std::string& needle, bool ignoreCase, bool utf16) {
    databin::FindRequest request;
    request.ignoreCase = ignoreCase;
    request.needles.push_back(needle);
    // With utf16 one search looks for both forms of the text, so an entry may match through either
    // needle.
    if (utf16) request.needles.push_back(databin::utf16leOf(needle));
    jobs_.push("Finding " + needle, true,
               [this, path = archivePath_, selection = rows_.selection(), request,
                needle](JobContext& context) -> JobQueue::Finish {
                   MessageEvents events;
                   // The optional tells two outcomes apart: no value means the archive could not
                   // be opened, an empty vector that the search ran and matched nothing.
                   auto found = std::make_shared<std::optional<std::vector<std::uint32_t>>>();
                   if (std::optional<databin::OpenArchive> archive = databin::openArchive(path, events)) {
                       // Made before the search, so that zero matches still reach the finish as a
                       // result and empty the rows shown.
                       found->emplace();
                       databin::FindReport report;
                       report.problem = [&events](const databin::EntryProblem& problem) {
                           events.report(databin::EntryFaultEvent{problem});
                       };
                       // Hits are collected as they come; the finish sorts them, so nothing here
                       // relies on their order.
                       report.found = [&](const databin::FoundEntry& entry) {
                           events.report(databin::EntryFoundEvent{entry.entryNumber, entry.name, entry.kind,
                                                                  entry.matchCount, entry.firstMatch});
                           (*found)->push_back(entry.entryNumber);
                       };
                       const databin::FindTotals totals =
                           databin::findInEntries(archive->dataBin, archive->file, selection, request, report, &context,
                                                  platform::threadCount());
                       events.report(databin::SearchSummaryEvent{totals.entriesSearched, totals.entriesMatched,
                                                                 totals.bytesSearched, totals.entriesDamaged});
                   }
                   return [this, path, needle, found, printed = events.lines()] {
                       appendMessages(printed);
                       // Entry numbers mean something only in the archive searched. If A is
                       // searched and B is opened before this runs, entry 7 of A would pick an
                       // unrelated row of B, so only the messages are kept.
                       if (!*found || path != archivePath_) return;  // another archive is shown by now
                       std::sort((*found)->begin(), (*found)->end());
                       rows_.showOnly(std::move(**found));
                       foundNeedle_ = needle;
                   };
               });
}

void ArchiveBrowser::showAllFound() {
    // No value lifts the filter, whereas an empty vector would be a filter that matches no row.
    rows_.showOnly(std::nullopt);
    foundNeedle_.reset();
}

void ArchiveBrowser::replaceEntry(std::uint32_t entryNumber, const std::string& filePath,
                                  std::function<void(bool replaced)> done) {
    jobs_.push("Replacing entry " + std::to_string(entryNumber), true,
               [this, path = archivePath_, entryNumber, filePath,
                done = std::move(done)](JobContext& context) -> JobQueue::Finish {
                   // A fresh DataBin of the job's own, so the import does not work on anything the
                   // browser shows.
                   databin::DataBin dataBin;
                   MessageEvents events;
                   const bool replaced = databin::importEntry(dataBin, filePath, path, entryNumber, events, &context);
                   return [this, replaced, done, printed = events.lines()] {
                       appendMessages(printed);
                       // Called before the reload is even queued, so the callback still sees the
                       // old rows. An empty `done` is allowed.
                       if (done) done(replaced);
                       reload();
                   };
               });
}

void ArchiveBrowser::previewFolder(const std::string& dir, const std::string& archive) {
    // An empty `archive` stands for the one shown.
    const std::string path = archive.empty() ? archivePath_ : archive;
    if (path != archivePath_) open(path);  // jobs run in turn: it is shown before the question
    jobs_.push(
        "Comparing " + dir + " with the archive", true, [this, path, dir](JobContext& context) -> JobQueue::Finish {
            databin::ImportDirOptions options;
            options.threadCount = platform::threadCount();
            // A dry run compares and compresses as the real one does, so its lines foretell the
            // result while the archive stays untouched.
            options.dryRun = true;
            options.progress = &context;
            MessageEvents events;
            const databin::ImportDirResult result = databin::importDir(dir, path, events, options);
            // Done also covers a folder in which nothing differs; a refused, failed or cancelled
            // comparison gives a preview marked not usable.
            return [this, dir, path, usable = result == databin::ImportDirResult::Done, printed = events.lines()] {
                appendMessages(printed);
                // A newer preview overwrites one that has not been taken yet.
                folderPreview_ = FolderPreview{dir, path, printed, usable};
            };
        });
}

// Hands each preview out once: the exchange leaves no value behind, where a plain move would leave
// an emptied preview that still counts as present.
std::optional<FolderPreview> ArchiveBrowser::takeFolderPreview() { return std::exchange(folderPreview_, std::nullopt); }

void ArchiveBrowser::importFolder(const std::string& dir, const std::string& backupDir) {
    jobs_.push("Putting " + dir + " back", true,
               [this, path = archivePath_, dir, backupDir](JobContext& context) -> JobQueue::Finish {
                   databin::ImportDirOptions options;
                   options.threadCount = platform::threadCount();
                   // An empty `backupDir` means no backup. `force` and `confirm` keep their
                   // defaults, so contradicted names are not pushed through and the job asks
                   // nothing itself.
                   options.backupDir = backupDir;
                   options.progress = &context;
                   MessageEvents events;
                   (void)databin::importDir(dir, path, events, options);
                   return [this, printed = events.lines()] {
                       appendMessages(printed);
                       // Done whatever the result was, so the rows are read afresh from the
                       // archive as the import left it.
                       reload();
                   };
               });
}

std::string ArchiveBrowser::compactPreview() const {
    // Both counts come from the listing at hand, with nothing read from disk: 1000 unused bytes in
    // a 5000 byte archive read "has 1000 bytes that no entry uses, of 5000".
    return archivePath_ + " has " + std::to_string(rows_.listing().unusedBytes) + " bytes that no entry uses, of " +
           std::to_string(rows_.listing().archiveSize) +
           ". Compacting rewrites it without them (keeping the entries' alignment) and puts the new file in its "
           "place.\n";
}

void ArchiveBrowser::compact() {
    jobs_.push("Compacting", true, [this, path = archivePath_](JobContext& context) -> JobQueue::Finish {
        databin::CompactOptions options;
        options.progress = &context;
        MessageEvents events;
        (void)databin::compactArchive(path, events, options);
        return [this, printed = events.lines()] {
            appendMessages(printed);
            // The rows and the unused byte count describe the archive before the rewrite, so they
            // are listed again.
            reload();
        };
    });
}

}  // namespace gui
