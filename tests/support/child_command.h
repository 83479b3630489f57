// Runs a command of the tool inside a forked copy of the test process, with the file layer's
// fault hook armed: the child can end at once just before its Nth file-changing step, as a kill
// would, or stop there until the test lets it go on. POSIX only.
#pragma once

#include <sys/types.h>
#include <functional>
#include <string>

#include "cli/command_args.h"

namespace test_support {

// Exit status of a child that was ended by the hook.
constexpr int kEndedAtStep = 77;

struct ChildResult {
    bool endedAtStep = false;  // the hook ended it; otherwise it ran to its end
    int exitStatus = -1;       // the command's own exit status when it ran to its end
    std::string output;        // its standard output
};

// Runs `args` through the dispatcher in a child that ends just before its `step`-th step (0:
// never), in the current working directory. The child calls `prepare` first, if given (to take
// another user's identity, say); it only makes system calls.
ChildResult runCommandInChild(const cli::CommandArgs& args, unsigned step,
                              const std::function<void()>& prepare = nullptr);

// A child that stops just before its `step`-th step until resume() is called.
class PausedChild {
public:
    PausedChild(const cli::CommandArgs& args, unsigned step);
    ~PausedChild();
    PausedChild(const PausedChild&) = delete;
    PausedChild& operator=(const PausedChild&) = delete;

    // True when the child reached the step and waits there; false when it ran to its end first.
    bool paused() const { return paused_; }
    // Lets it go on and waits for its end.
    ChildResult finish();

private:
    pid_t child_ = -1;
    int resume_ = -1;  // closing it lets the child go on
    bool paused_ = false;
    std::string outputPath_;
};

}  // namespace test_support
