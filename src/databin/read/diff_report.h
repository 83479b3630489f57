// What a diff of two archives says: a line per entry that differs or is damaged and the counts,
// printed as they come, or one JSON document, written as it goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "databin/base/events.h"
#include "databin/format/entry_problem.h"
#include "databin/read/entry_walk.h"

namespace databin {

enum class DiffSide { Old, New };

struct DiffCounts {
    std::uint64_t changed = 0;
    std::uint64_t added = 0;
    std::uint64_t removed = 0;
    std::uint64_t unchanged = 0;
};

class DiffReport {
public:
    // `oldPath` and `newPath` as typed; `progress`, when given, is cleared before every line.
    DiffReport(bool json, const std::string& oldPath, const std::string& newPath, EventSink& events,
               ProgressObserver* progress);

    // The archives' entry counts; in JSON, the start of the document, written before any entry.
    void archives(std::uint64_t oldCount, std::uint64_t newCount);
    // "ERROR!! Entry N of ARCHIVE: PROBLEM", in the unpack's words.
    void problem(DiffSide side, const EntryProblem& problem);
    void changed(std::uint32_t entryNumber, const std::string& name, std::uint64_t oldSize, std::uint64_t newSize);
    void added(std::uint32_t entryNumber, const std::string& name, std::uint64_t newSize);
    void removed(std::uint32_t entryNumber, const std::string& name, std::uint64_t oldSize);
    void unchanged() { ++counts_.unchanged; }
    // A file of the mod folder that could not be written, or (`isArchive`) that is an archive
    // being compared, as the unpack reports it.
    void writeFailed(std::uint32_t entryNumber, const std::string& path, bool isArchive);
    // What the mod folder `dir` received: `written` files, the added entries' among them.
    void extracted(const std::string& dir, std::uint64_t written);
    // The mod folder `dir` could not be written whole: the `removed` files written before the
    // failure are gone again.
    void extractFailed(const std::string& dir, std::uint64_t removed);
    // The counts line "Changed C, added A, removed R, unchanged U.", or the whole JSON document.
    void finish();

    const DiffCounts& counts() const { return counts_; }
    bool differs() const { return counts_.changed + counts_.added + counts_.removed > 0; }
    bool damaged() const { return damaged_; }

private:
    struct SideProblem {
        DiffSide side;
        EntryProblem problem;
    };

    void clearProgress() const;
    void entry(const nlohmann::ordered_json& object);

    const bool json_;
    const std::string& oldPath_;
    const std::string& newPath_;
    EventSink& events_;
    ProgressObserver* progress_;
    DiffCounts counts_;
    bool damaged_ = false;
    // JSON: the document puts the problems after every entry, so they wait for the end; they
    // are kept small, as damage may reach every entry.
    bool anyEntry_ = false;
    std::vector<SideProblem> problems_;
    nlohmann::ordered_json failedWrites_ = nlohmann::ordered_json::array();
    nlohmann::ordered_json extract_;
};

}  // namespace databin
