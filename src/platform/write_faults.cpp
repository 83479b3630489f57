// Test-only fault injection: countdowns of the calls still to pass before an armed fault strikes.
#include "platform/write_faults.h"

#include <mutex>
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
    unsigned close = 0;
    unsigned stepAction = 0;
    std::function<void()> action;
    unsigned steps = 0;
};

Countdowns armed;
// Files may be flushed from several threads at once (a backup's many files).
std::mutex armedMutex;

// Counts one call down; true when this call is the one armed. Called with armedMutex held.
bool strikes(unsigned& countdown) {
    if (countdown == 0) return false;
    return --countdown == 0;
}

// Counts one step of any kind and runs the armed action when its turn has come, outside the
// lock: an action that waits for the test must not hold up the other threads' steps.
void step() {
    std::function<void()> action;
    {
        const std::lock_guard<std::mutex> lock(armedMutex);
        ++armed.steps;
        if (strikes(armed.stepAction)) action = std::move(armed.action);
    }
    if (action) action();
}

// Counts a step, then one call of the kind `countdown` counts; true when this call must fail.
bool stepStrikes(unsigned Countdowns::*countdown) {
    step();
    const std::lock_guard<std::mutex> lock(armedMutex);
    return strikes(armed.*countdown);
}

void setCountdown(unsigned Countdowns::*countdown, unsigned nth) {
    const std::lock_guard<std::mutex> lock(armedMutex);
    armed.*countdown = nth;
}

}  // namespace

void armWrite(unsigned nth, WriteFault fault) {
    const std::lock_guard<std::mutex> lock(armedMutex);
    armed.write = nth;
    armed.writeFault = fault;
}

void armSetLength(unsigned nth) { setCountdown(&Countdowns::setLength, nth); }

void armSync(unsigned nth) { setCountdown(&Countdowns::sync, nth); }

void armRename(unsigned nth) { setCountdown(&Countdowns::rename, nth); }

void armRemove(unsigned nth) { setCountdown(&Countdowns::remove, nth); }

void armClose(unsigned nth) { setCountdown(&Countdowns::close, nth); }

void armStepAction(unsigned nth, std::function<void()> action) {
    const std::lock_guard<std::mutex> lock(armedMutex);
    armed.stepAction = nth;
    armed.action = std::move(action);
    armed.steps = 0;
}

unsigned stepsTaken() {
    const std::lock_guard<std::mutex> lock(armedMutex);
    return armed.steps;
}

void disarm() {
    const std::lock_guard<std::mutex> lock(armedMutex);
    armed = Countdowns{};
}

std::size_t writableLength(std::size_t length) {
    if (!stepStrikes(&Countdowns::write)) return length;
    const std::lock_guard<std::mutex> lock(armedMutex);
    return armed.writeFault == WriteFault::Short ? length / 2 : 0;
}

bool setLengthAllowed() { return !stepStrikes(&Countdowns::setLength); }

bool syncAllowed() { return !stepStrikes(&Countdowns::sync); }

bool renameAllowed() { return !stepStrikes(&Countdowns::rename); }

bool removeAllowed() { return !stepStrikes(&Countdowns::remove); }

bool closeAllowed() {
    const std::lock_guard<std::mutex> lock(armedMutex);
    return !strikes(armed.close);
}

}  // namespace platform::write_faults
