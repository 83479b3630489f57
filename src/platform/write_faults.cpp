// Test-only fault injection: countdowns of the calls still to pass before an armed fault strikes.
#include "platform/write_faults.h"

#include <utility>

namespace platform::write_faults {
namespace {

// 0 means nothing is armed; n means the n-th call from now gets the fault.
struct Countdowns {
    unsigned write = 0;
    WriteFault writeFault = WriteFault::Fail;
    unsigned setLength = 0;
    unsigned sync = 0;
    unsigned rename = 0;
    unsigned remove = 0;
    unsigned stepAction = 0;
    std::function<void()> action;
    unsigned steps = 0;
};

Countdowns armed;

// Counts one call down; true when this call is the one armed.
bool strikes(unsigned& countdown) {
    if (countdown == 0) return false;
    return --countdown == 0;
}

// Counts one step of any kind and runs the armed action when its turn has come.
void step() {
    ++armed.steps;
    if (strikes(armed.stepAction) && armed.action) {
        const std::function<void()> action = std::move(armed.action);
        action();
    }
}

}  // namespace

void armWrite(unsigned nth, WriteFault fault) {
    armed.write = nth;
    armed.writeFault = fault;
}

void armSetLength(unsigned nth) { armed.setLength = nth; }

void armSync(unsigned nth) { armed.sync = nth; }

void armRename(unsigned nth) { armed.rename = nth; }

void armRemove(unsigned nth) { armed.remove = nth; }

void armStepAction(unsigned nth, std::function<void()> action) {
    armed.stepAction = nth;
    armed.action = std::move(action);
    armed.steps = 0;
}

unsigned stepsTaken() { return armed.steps; }

void disarm() { armed = Countdowns{}; }

std::size_t writableLength(std::size_t length) {
    step();
    if (!strikes(armed.write)) return length;
    return armed.writeFault == WriteFault::Short ? length / 2 : 0;
}

bool setLengthAllowed() {
    step();
    return !strikes(armed.setLength);
}

bool syncAllowed() {
    step();
    return !strikes(armed.sync);
}

bool renameAllowed() {
    step();
    return !strikes(armed.rename);
}

bool removeAllowed() {
    step();
    return !strikes(armed.remove);
}

}  // namespace platform::write_faults
