// How far a long command has got, and what shows it: the reading commands' walk and the folder
// import report their progress the same way.
#pragma once

#include <cstdint>

namespace databin {

// How far a walk has got. The planned entries are those selected by number, or every entry when
// patterns select (each must be named to know whether it is selected).
struct WalkProgress {
    std::uint64_t entriesDone = 0;
    std::uint64_t entryCount = 0;
    std::uint64_t storedDone = 0;    // stored bytes of the planned entries passed so far
    std::uint64_t storedTotal = 0;   // stored bytes of all planned entries (those in the file)
    std::uint64_t contentBytes = 0;  // content bytes handed to the sink
};
// Shows a walk's progress (on a terminal, say) while the sink may print lines of its own.
class ProgressObserver {
public:
    virtual ~ProgressObserver() = default;
    virtual void update(const WalkProgress& progress) = 0;
    // Takes what update() showed away, before a sink prints a line or the command ends.
    virtual void clear() = 0;
    // True when the work should end after the entry it is on (a window's Cancel): the entries
    // after it are then neither read nor committed. A walk asks between entries (between
    // batches of them on several threads).
    virtual bool stopRequested() const { return false; }
};

}  // namespace databin
