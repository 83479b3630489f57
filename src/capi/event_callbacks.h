// The library's events and progress handed to a caller's C callbacks: each event as a
// databin_event, the first failure kept as the call's status and words, and a stop asked by any
// callback passed on to the walk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "databin.h"
#include "databin/base/events.h"
#include "databin/base/progress.h"

namespace capi {

class CallbackEvents : public databin::EventSink, public databin::ProgressObserver {
public:
    // `failureStatus` is what a failure that says nothing more specific makes of the call:
    // DATABIN_WRITE_FAILED for a reading command's file, DATABIN_UPDATE_FAILED for an update.
    explicit CallbackEvents(const databin_callbacks* callbacks, databin_status failureStatus = DATABIN_WRITE_FAILED);

    void report(const databin::Event& event) override;
    void update(const databin::WalkProgress& walk) override;
    void clear() override {}
    bool stopRequested() const override { return stopped_; }

    bool stopped() const { return stopped_; }
    // The count the closing summary gives: the entries damaged (verify), the files written
    // (extract), the entries matched (find) or those that differ (diff); 0 before it comes.
    std::uint64_t summaryCount() const { return summaryCount_; }
    // What the folder import's summary counted.
    const databin_import_counts& importCounts() const { return importCounts_; }
    // The words of the first damaged entry's problem, "Entry N: ...", if any.
    const std::optional<std::string>& firstFault() const { return firstFault_; }
    // The status and the words (without "ERROR!! " and the line end) of the first failure, if any.
    const std::optional<std::pair<databin_status, std::string>>& failure() const { return failure_; }

private:
    databin_callbacks callbacks_{};
    bool stopped_ = false;  // asked and read on the calling thread, where the callbacks run
    std::optional<std::string> firstFault_;
    std::uint64_t summaryCount_ = 0;
    databin_import_counts importCounts_{};
    databin_status failureStatus_;
    std::optional<std::pair<databin_status, std::string>> failure_;
};

// The status a long call returns after `events` saw it through: the first failure's (recorded as
// `archive`'s last error), else DATABIN_CANCELLED, DATABIN_DAMAGED_ENTRY or DATABIN_OK.
databin_status outcomeOf(databin_archive* archive, const CallbackEvents& events);

}  // namespace capi
