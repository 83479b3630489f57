// The exit status of a reading command's outcome.
#include "cli/commands.h"
#include "databin/store/archive_reading.h"

namespace cli {

int exitStatusFor(databin::ReadOutcome outcome) {
    switch (outcome) {
        case databin::ReadOutcome::Sound:
            return kExitOk;
        case databin::ReadOutcome::Damaged:
            return kExitDamaged;
        case databin::ReadOutcome::Unreadable:
            return kExitUsage;
    }
    return kExitUsage;
}

}  // namespace cli
