// The diff's lines and its JSON document.
#include "databin/read/diff_report.h"

#include <cinttypes>
#include <cstdio>

#include "databin/format/printable.h"

namespace databin {

DiffReport::DiffReport(bool json, const std::string& oldPath, const std::string& newPath, ProgressObserver* progress)
    : json_(json), oldPath_(oldPath), newPath_(newPath), progress_(progress) {
    document_["old"] = {{"archive", printableAscii(oldPath)}};
    document_["new"] = {{"archive", printableAscii(newPath)}};
    document_["entries"] = nlohmann::ordered_json::array();
    document_["problems"] = nlohmann::ordered_json::array();
}

void DiffReport::clearProgress() const {
    if (progress_ != nullptr && !json_) progress_->clear();
}

void DiffReport::archives(std::uint64_t oldCount, std::uint64_t newCount) {
    document_["old"]["fileCount"] = oldCount;
    document_["new"]["fileCount"] = newCount;
}

void DiffReport::problem(DiffSide side, const EntryProblem& problem) {
    damaged_ = true;
    const std::string& path = side == DiffSide::Old ? oldPath_ : newPath_;
    if (json_) {
        document_["problems"].push_back({{"archive", side == DiffSide::Old ? "old" : "new"},
                                         {"entry", problem.entryNumber},
                                         {"fault", faultKey(problem.fault)},
                                         {"message", describeProblem(problem)}});
        return;
    }
    clearProgress();
    std::printf("ERROR!! Entry %" PRIu32 " of %s: %s\n", problem.entryNumber, path.c_str(),
                describeProblem(problem).c_str());
}

void DiffReport::changed(std::uint32_t entryNumber, const std::string& name, std::uint64_t oldSize,
                         std::uint64_t newSize) {
    ++counts_.changed;
    if (json_) {
        document_["entries"].push_back({{"entry", entryNumber},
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

void DiffReport::added(std::uint32_t entryNumber, const std::string& name, std::uint64_t newSize) {
    ++counts_.added;
    if (json_) {
        document_["entries"].push_back(
            {{"entry", entryNumber}, {"change", "added"}, {"name", printableAscii(name)}, {"newSize", newSize}});
        return;
    }
    clearProgress();
    std::printf("added %" PRIu32 " %s\n", entryNumber, printable(name).c_str());
}

void DiffReport::removed(std::uint32_t entryNumber, const std::string& name, std::uint64_t oldSize) {
    ++counts_.removed;
    if (json_) {
        document_["entries"].push_back(
            {{"entry", entryNumber}, {"change", "removed"}, {"name", printableAscii(name)}, {"oldSize", oldSize}});
        return;
    }
    clearProgress();
    std::printf("removed %" PRIu32 " %s\n", entryNumber, printable(name).c_str());
}

void DiffReport::writeFailed(std::uint32_t entryNumber, const std::string& path) {
    damaged_ = true;
    if (json_) {
        failedWrites_.push_back({{"entry", entryNumber}, {"path", printableAscii(path)}});
        return;
    }
    clearProgress();
    std::printf("ERROR!! Entry %" PRIu32 ": can't write the output file %s\n", entryNumber, printable(path).c_str());
}

void DiffReport::extracted(const std::string& dir, std::uint64_t written) {
    if (json_) {
        document_["extract"] = {{"folder", printableAscii(dir)}, {"written", written}, {"failed", failedWrites_}};
        return;
    }
    clearProgress();
    std::printf("Wrote %" PRIu64 " files to %s", written, dir.c_str());
    // A folder import puts files back into entries that exist; it never adds one.
    if (counts_.added > 0) {
        std::printf("; ngpcImportDir cannot add entries, so it skips the %" PRIu64 " added", counts_.added);
    }
    std::printf(".\n");
}

void DiffReport::finish() {
    if (json_) {
        document_["summary"] = {{"changed", counts_.changed},
                                {"added", counts_.added},
                                {"removed", counts_.removed},
                                {"unchanged", counts_.unchanged}};
        std::fputs((document_.dump(2) + "\n").c_str(), stdout);  // ASCII only: every string went through printableAscii
        return;
    }
    clearProgress();
    std::printf("Changed %" PRIu64 ", added %" PRIu64 ", removed %" PRIu64 ", unchanged %" PRIu64 ".\n",
                counts_.changed, counts_.added, counts_.removed, counts_.unchanged);
}

}  // namespace databin
