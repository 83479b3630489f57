// Test-only fault injection for the file layer: a test arms a fault, and the File
// implementations make the chosen write, setLength, sync, rename or removal fail as a full disk
// or an I/O error would (a close too); or a test arms an action (end the process, as a kill would, or wait
// for the test) that runs just before the Nth step that changes a file.
// Nothing in the tool arms it, so in the tool every check lets the call through. Steps are
// counted from the moment a fault is armed. One thread of the tool changes files, but files may
// be flushed from several at once: the counts are kept under a lock.
#pragma once

#include <cstddef>
#include <functional>

namespace platform::write_faults {

enum class WriteFault {
    Fail,   // the write puts no byte and fails
    Short,  // the write puts the first half of its bytes and fails, as when the disk fills mid-write
};

// The `nth` call of File::write or File::writeAt from now on (1 = the next one) gets `fault`.
void armWrite(unsigned nth, WriteFault fault);
// The `nth` call of File::setLength from now on fails without changing the file.
void armSetLength(unsigned nth);
// The `nth` call of File::sync from now on fails.
void armSync(unsigned nth);
// The `nth` rename from now on fails without renaming.
void armRename(unsigned nth);
// The `nth` removal of a file from now on fails without removing it.
void armRemove(unsigned nth);
// The `nth` close of a file from now on fails, as a full disk or quota may show only at close
// (the handle is gone all the same). Closes are counted apart from the steps below, on
// whichever thread closes.
void armClose(unsigned nth);
// Just before the `nth` step from now on (a write, setLength, sync, rename or removal, all
// counted together), `action` runs: it may end the process or block until the test lets it go.
void armStepAction(unsigned nth, std::function<void()> action);
// How many steps have been counted since the last arm or disarm.
unsigned stepsTaken();
// Forgets every armed fault and action.
void disarm();

// For the File implementations. Each call counts as one step of its kind.
// How many of the `length` bytes this write may put; fewer than `length` means that, after
// putting them, the write must report failure.
std::size_t writableLength(std::size_t length);
bool setLengthAllowed();
bool syncAllowed();
bool renameAllowed();
bool removeAllowed();
// Not a step: counts closes only.
bool closeAllowed();

}  // namespace platform::write_faults
