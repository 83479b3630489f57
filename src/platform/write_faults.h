// Test-only fault injection for the file layer: a test arms a fault, and the File
// implementations make the chosen write, setLength or sync fail as a full disk or an I/O error
// would. Nothing in the tool arms it, so in the tool every check lets the call through.
// Single-threaded, like the tool; calls are counted from the moment a fault is armed.
#pragma once

#include <cstddef>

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
// Forgets every armed fault.
void disarm();

// For the File implementations. Each call counts as one call of its kind.
// How many of the `length` bytes this write may put; fewer than `length` means that, after
// putting them, the write must report failure.
std::size_t writableLength(std::size_t length);
bool setLengthAllowed();
bool syncAllowed();

}  // namespace platform::write_faults
