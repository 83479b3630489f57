// Test-only fault injection: countdowns of the calls still to pass before an armed fault strikes.
#include "platform/write_faults.h"

namespace platform::write_faults {
namespace {

// 0 means nothing is armed; n means the n-th call from now gets the fault.
struct Countdowns {
    unsigned write = 0;
    WriteFault writeFault = WriteFault::Fail;
    unsigned setLength = 0;
    unsigned sync = 0;
};

Countdowns armed;

// Counts one call down; true when this call is the one armed.
bool strikes(unsigned& countdown) {
    if (countdown == 0) return false;
    return --countdown == 0;
}

}  // namespace

void armWrite(unsigned nth, WriteFault fault) {
    armed.write = nth;
    armed.writeFault = fault;
}

void armSetLength(unsigned nth) { armed.setLength = nth; }

void armSync(unsigned nth) { armed.sync = nth; }

void disarm() { armed = Countdowns{}; }

std::size_t writableLength(std::size_t length) {
    if (!strikes(armed.write)) return length;
    return armed.writeFault == WriteFault::Short ? length / 2 : 0;
}

bool setLengthAllowed() { return !strikes(armed.setLength); }

bool syncAllowed() { return !strikes(armed.sync); }

}  // namespace platform::write_faults
