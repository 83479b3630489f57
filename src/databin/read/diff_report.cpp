// The diff's lines and its JSON document.
#include "databin/read/diff_report.h"

#include <cinttypes>
#include <cstdio>

#include "databin/base/printable.h"
#include "databin/read/json_parts.h"
#include "databin/read/output_file.h"

namespace databin {
namespace {

// Turns the diff's calls into output in one of two shapes, chosen at construction. As text, each
// difference or problem goes out at once, after the progress display is cleared. As JSON,
// archives() must come first because it leaves the entries array open; entry() then streams
// elements into it, and finish() closes it and must come last. Problems and failed writes that
// arrive in between are held in memory, since their place in the document is after that array. The
// counts build up in both shapes.
void writeOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The element of a JSON array at depth 2, after `count` others.
void writeElement(const nlohmann::ordered_json& object, std::uint64_t count) {
    // Only whether `count` is zero matters: the comma goes before every element but the first, so
    // nobody has to know which element will be the last.
    writeOut((count > 0 ? ",\n    " : "\n    ") + nestedJson(object, 2));
}

// The end of a JSON array at depth 1 of `count` elements.
void closeArray(std::uint64_t count) { writeOut(count > 0 ? "\n  ]" : "]"); }

}  // namespace

// The paths, the sink and the observer are held by reference or pointer, so they must outlive the
// report, and the paths must not be temporaries.
DiffReport::DiffReport(bool json, const std::string& oldPath, const std::string& newPath, EventSink& events,
                       ProgressObserver* progress)
    : json_(json), oldPath_(oldPath), newPath_(newPath), events_(events), progress_(progress) {}

void DiffReport::clearProgress() const {
    if (progress_ != nullptr && !json_) progress_->clear();
}

void DiffReport::archives(std::uint64_t oldCount, std::uint64_t newCount) {
    if (!json_) return;
    const nlohmann::ordered_json oldArchive = {{"archive", printableAscii(oldPath_)}, {"fileCount", oldCount}};
    const nlohmann::ordered_json newArchive = {{"archive", printableAscii(newPath_)}, {"fileCount", newCount}};
    writeOut("{\n  \"old\": " + nestedJson(oldArchive, 1) + ",\n  \"new\": " + nestedJson(newArchive, 1) +
             ",\n  \"entries\": [");
}

void DiffReport::entry(const nlohmann::ordered_json& object) {
    // The flag stands in for a count: 0 for the first entry, 1 for every later one.
    writeElement(object, anyEntry_ ? 1 : 0);
    anyEntry_ = true;
}

void DiffReport::problem(DiffSide side, const EntryProblem& problem) {
    // Damage is kept apart from the counts, because two archives may differ in no entry and still
    // hold a damaged one.
    damaged_ = true;
    if (json_) {
        problems_.push_back({side, problem});
        return;
    }
    clearProgress();
    const std::string& path = side == DiffSide::Old ? oldPath_ : newPath_;
    std::printf("ERROR!! Entry %" PRIu32 " of %s: %s\n", problem.entryNumber, printable(path).c_str(),
                describeProblem(problem).c_str());
}

void DiffReport::changed(std::uint32_t entryNumber, const std::string& name, std::uint64_t oldSize,
                         std::uint64_t newSize) {
    ++counts_.changed;
    if (json_) {
        // JSON text must be UTF-8, and printable() lets bytes from 0x80 up through, so names take
        // a different escape here than in the printed line.
        entry({{"entry", entryNumber},
               {"change", "changed"},
               {"name", printableAscii(name)},
               {"oldSize", oldSize},
               {"newSize", newSize}});
        return;
    }
    clearProgress();
    std::printf("changed %" PRIu32 " %s (%" PRIu64 " -> %" PRIu64 ")\n", entryNumber, printable(name).c_str(), oldSize,
                newSize);
}

// There is no old side, so the JSON object has newSize and no oldSize key; removed() is the mirror
// case.
void DiffReport::added(std::uint32_t entryNumber, const std::string& name, std::uint64_t newSize) {
    ++counts_.added;
    if (json_) {
        entry({{"entry", entryNumber}, {"change", "added"}, {"name", printableAscii(name)}, {"newSize", newSize}});
        return;
    }
    clearProgress();
    std::printf("added %" PRIu32 " %s\n", entryNumber, printable(name).c_str());
}

void DiffReport::removed(std::uint32_t entryNumber, const std::string& name, std::uint64_t oldSize) {
    ++counts_.removed;
    if (json_) {
        entry({{"entry", entryNumber}, {"change", "removed"}, {"name", printableAscii(name)}, {"oldSize", oldSize}});
        return;
    }
    clearProgress();
    std::printf("removed %" PRIu32 " %s\n", entryNumber, printable(name).c_str());
}

void DiffReport::writeFailed(std::uint32_t entryNumber, const std::string& path, bool isArchive) {
    damaged_ = true;
    if (json_) {
        // The sink is not told in this mode and `isArchive` is not kept: the failure shows only in
        // the list that extracted() puts into the document.
        failedWrites_.push_back({{"entry", entryNumber}, {"path", printableAscii(path)}});
        return;
    }
    clearProgress();
    events_.report(OutputFileFailedEvent{entryNumber, path, isArchive});
}

void DiffReport::extracted(const std::string& dir, std::uint64_t written) {
    if (json_) {
        // This copies the failed writes gathered so far, so every writeFailed() call has to come
        // before it.
        extract_ = {{"folder", printableAscii(dir)}, {"written", written}, {"failed", failedWrites_}};
        return;
    }
    clearProgress();
    std::printf("Wrote %" PRIu64 " files to %s", written, printable(dir).c_str());
    // A folder import puts files back into entries that exist; it never adds one.
    if (counts_.added > 0) {
        // The count must be final by now, so this has to run after the last entry was reported.
        std::printf("; ngpcImportDir cannot add entries, so it skips the %" PRIu64 " added", counts_.added);
    }
    std::printf(".\n");
}

void DiffReport::extractFailed(const std::string& dir, std::uint64_t removed) {
    if (json_) {
        // In JSON a failed extract shows as 0 written beside the failed list; the number of
        // removed files is left out.
        extracted(dir, 0);
        return;
    }
    clearProgress();
    std::printf("Wrote nothing to %s: a file could not be written, so the %" PRIu64 " written before it are removed.\n",
                printable(dir).c_str(), removed);
}

// The problems close the document, with the extract's result and the counts.
void DiffReport::finish() {
    if (json_) {
        // With no entries the bracket closes right where it opened, giving [] on one line.
        closeArray(anyEntry_ ? 1 : 0);
        writeOut(",\n  \"problems\": [");
        for (std::size_t i = 0; i < problems_.size(); ++i) {
            const SideProblem& sideProblem = problems_[i];
            writeElement({{"archive", sideProblem.side == DiffSide::Old ? "old" : "new"},
                          {"entry", sideProblem.problem.entryNumber},
                          {"fault", faultKey(sideProblem.problem.fault)},
                          {"message", describeProblem(sideProblem.problem)}},
                         i);
        }
        closeArray(problems_.size());
        // Only extracted() fills this value, so a diff that extracted nothing has no "extract" key
        // at all.
        if (!extract_.is_null()) writeOut(",\n  \"extract\": " + nestedJson(extract_, 1));
        const nlohmann::ordered_json summary = {{"changed", counts_.changed},
                                                {"added", counts_.added},
                                                {"removed", counts_.removed},
                                                {"unchanged", counts_.unchanged}};
        writeOut(",\n  \"summary\": " + nestedJson(summary, 1) + "\n}\n");
        return;
    }
    clearProgress();
    std::printf("Changed %" PRIu64 ", added %" PRIu64 ", removed %" PRIu64 ", unchanged %" PRIu64 ".\n",
                counts_.changed, counts_.added, counts_.removed, counts_.unchanged);
}

}  // namespace databin
