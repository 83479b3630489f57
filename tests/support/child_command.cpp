// Commands in forked children under the fault hook.
#include "support/child_command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "archive_builder/archive_builder.h"
#include "cli/command_table.h"
#include "platform/write_faults.h"

namespace test_support {
namespace {

// Incremented in the parent before it forks, so children alive at the same time write to different
// files; the process id separates concurrent test processes.
int outputCounter = 0;

std::string newOutputPath() {
    return "child-output-" + std::to_string(::getpid()) + "-" + std::to_string(++outputCounter);
}

// In the child: standard output to `path`, then the command; never returns.
[[noreturn]] void runInChild(const cli::CommandArgs& args, const std::string& path) {
    // The fork copied the parent's unflushed stdio buffer; flushing before the redirection keeps
    // that text out of the captured output.
    std::fflush(stdout);
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) ::_exit(126);
    ::dup2(out, STDOUT_FILENO);
    ::close(out);
    const int status = cli::dispatch(args);
    // _exit() does not flush stdio, so the command's buffered output would be lost without this.
    std::fflush(stdout);
    ::_exit(status);
}

// Waits before reading, so the output file is complete. A child killed by a signal leaves
// exitStatus at -1 and endedAtStep false.
ChildResult collect(pid_t child, const std::string& outputPath) {
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildResult result;
    if (WIFEXITED(status)) {
        result.endedAtStep = WEXITSTATUS(status) == kEndedAtStep;
        result.exitStatus = WEXITSTATUS(status);
    }
    const std::optional<archive_builder::Bytes> output = archive_builder::readFile(outputPath);
    if (output) result.output.assign(output->begin(), output->end());
    ::unlink(outputPath.c_str());
    return result;
}

}  // namespace

ChildResult runCommandInChild(const cli::CommandArgs& args, unsigned step, const std::function<void()>& prepare) {
    const std::string outputPath = newOutputPath();
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Runs before the hook is armed, so nothing it does counts as a step.
        if (prepare != nullptr) prepare();
        if (step > 0) {
            platform::write_faults::armStepAction(step, [] {
                std::fflush(stdout);  // what a killed process printed has reached the terminal
                ::_exit(kEndedAtStep);
            });
        }
        runInChild(args, outputPath);
    }
    return collect(child, outputPath);
}

// Returns only once the child has paused or ended.
PausedChild::PausedChild(const cli::CommandArgs& args, unsigned step) : outputPath_(newOutputPath()) {
    int toParent[2];
    int toChild[2];
    // Close-on-exec, so that no tool started meanwhile keeps the child paused by holding them open.
    if (::pipe2(toParent, O_CLOEXEC) != 0 || ::pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
        ::close(toParent[0]);
        ::close(toChild[1]);
        const int paused = toParent[1];
        const int resume = toChild[0];
        platform::write_faults::armStepAction(step, [paused, resume] {
            char byte = 'p';
            (void)::write(paused, &byte, 1);
            (void)::read(resume, &byte, 1);  // returns once the test closes its end
        });
        runInChild(args, outputPath_);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    resume_ = toChild[1];
    char byte = 0;
    // End of file arrives only when no write end is left open, which is why the parent closed its
    // own copy above.
    paused_ = ::read(toParent[0], &byte, 1) == 1;  // 0 bytes: the child ended without pausing
    ::close(toParent[0]);
}

PausedChild::~PausedChild() {
    if (child_ > 0) (void)finish();
}

// The pipe must be closed before waiting: a paused child would otherwise never end. Resetting
// child_ keeps the destructor from collecting it again.
ChildResult PausedChild::finish() {
    if (resume_ >= 0) ::close(resume_);
    resume_ = -1;
    const ChildResult result = collect(child_, outputPath_);
    child_ = -1;
    return result;
}

}  // namespace test_support
