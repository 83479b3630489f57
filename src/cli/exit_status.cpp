// The outcomes of the library, each told as done, failed or refused.
#include "cli/exit_status.h"

#include <algorithm>
#include <initializer_list>

#include "databin/read/diff.h"
#include "databin/read/find.h"
#include "databin/store/archive_reading.h"
#include "databin/write/compact.h"
#include "databin/write/import_dir.h"

namespace cli {
namespace {

// The one mapping: `done` ends with kExitOk, the `failed` outcomes with kExitDamaged, and every
// other one (the words or the archive refused) with kExitUsage.
template <typename Outcome>
int statusOf(Outcome outcome, Outcome done, std::initializer_list<Outcome> failed) {
    if (outcome == done) return kExitOk;
    return std::find(failed.begin(), failed.end(), outcome) != failed.end() ? kExitDamaged : kExitUsage;
}

}  // namespace

int exitStatusFor(databin::ReadOutcome outcome) {
    using enum databin::ReadOutcome;
    return statusOf(outcome, Sound, {Damaged});
}

int exitStatusFor(databin::FindOutcome outcome) {
    using enum databin::FindOutcome;
    return statusOf(outcome, Matched, {NothingMatched});
}

int exitStatusFor(databin::DiffOutcome outcome) {
    using enum databin::DiffOutcome;
    return statusOf(outcome, Same, {Different});
}

// Only a window cancels; the archive is then as it was, as after a failed write.
int exitStatusFor(databin::ImportDirResult result) {
    using enum databin::ImportDirResult;
    return statusOf(result, Done, {FileFailed, Cancelled});
}

int exitStatusFor(databin::CompactStatus status) {
    using enum databin::CompactStatus;
    return statusOf(status, Compacted, {WriteFailed, Cancelled});
}

}  // namespace cli
