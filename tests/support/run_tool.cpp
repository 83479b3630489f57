// Running the tool as a child process.
#include "support/run_tool.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace test_support {

namespace {

// Reads both pipes until both are closed, so that a child filling one never waits on the other.
void drainPipes(int outFd, int errFd, ToolRun& run) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&run.output, &run.errors};
    int open = 2;
    char chunk[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not just POLLIN: once the writer is gone poll may report only
            // POLLHUP, and the read that follows returns 0 and closes the pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips a negative descriptor, as does the check above, so the loop goes on
                // with the other pipe alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// Starts `words[0]` with the remaining words as arguments, and returns once the child has closed
// both pipes and ended. Standard input is not redirected: the child shares the test process's.
ToolRun runChild(std::vector<std::string> words, const std::function<void()>& prepare) {
    std::vector<char*> argv;
    // These pointers lead into `words`, which must not change before the exec.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int outFds[2];
    int errFds[2];
    if (::pipe(outFds) != 0 || ::pipe(errFds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(outFds[1], STDOUT_FILENO);
        ::dup2(errFds[1], STDERR_FILENO);
        // The copies at 1 and 2 are all the program needs; a spare write end left open in it would
        // keep a pipe from ending when it closes its own output.
        for (int fd : {outFds[0], outFds[1], errFds[0], errFds[1]}) ::close(fd);
        // Runs after the redirection, so what it prints lands in the pipes. If the exec then
        // fails, the child ends with 127, and _exit keeps it from running the test process's exit
        // handlers.
        if (prepare) prepare();
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outFds[1]);
    ::close(errFds[1]);
    ToolRun run;
    // Must come before waitpid: a child blocked on a full pipe would never exit. It also relies on
    // the parent's write ends being closed above, or the reads would never reach the end.
    drainPipes(outFds[0], errFds[0], run);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    return run;
}

}  // namespace

std::string builtToolPath() { return DATABIN_EXE; }

ToolRun runTool(const std::vector<std::string>& args) {
    const char* override = std::getenv("DATABIN_TEST_EXE");
    const std::string exe = override != nullptr ? override : builtToolPath();
    std::vector<std::string> words;
    // An empty value counts as no launcher. The value is passed as one word, not split at spaces.
    if (const char* launcher = std::getenv("DATABIN_TEST_LAUNCHER"); launcher != nullptr && *launcher != 0) {
        words.emplace_back(launcher);
    }
    words.push_back(exe);
    words.insert(words.end(), args.begin(), args.end());
    return runChild(std::move(words), {});
}

ToolRun runToolPrepared(const std::vector<std::string>& args, const std::function<void()>& prepare) {
    return runProgramPrepared(builtToolPath(), args, prepare);
}

ToolRun runProgramPrepared(const std::string& program, const std::vector<std::string>& args,
                           const std::function<void()>& prepare) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    return runChild(std::move(words), prepare);
}

bool newConsoleAvailable() {
    const char* starter = std::getenv("DATABIN_TEST_NEW_CONSOLE");
    return starter != nullptr && *starter != 0;
}

namespace {

// Builds the command line in the order launcher, starter, starter's options, answers file, tool,
// tool's arguments. DATABIN_TEST_NEW_CONSOLE and DATABIN_TEST_EXE must both be set, as their
// values go straight into strings.
ToolRun runThroughNewConsole(const std::vector<std::string>& starterWords, const std::vector<std::string>& args,
                             const std::string& answers) {
    // mkstemp writes the final name into this array, so it cannot be a constant.
    char answersPath[] = "/tmp/databin-answers-XXXXXX";
    const int fd = ::mkstemp(answersPath);
    if (fd < 0 || ::write(fd, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) {
        throw std::runtime_error("cannot write the answers");
    }
    ::close(fd);
    std::vector<std::string> words;
    if (const char* launcher = std::getenv("DATABIN_TEST_LAUNCHER"); launcher != nullptr && *launcher != 0) {
        words.emplace_back(launcher);
    }
    words.emplace_back(std::getenv("DATABIN_TEST_NEW_CONSOLE"));
    words.insert(words.end(), starterWords.begin(), starterWords.end());
    words.insert(words.end(), {windowsPathOf(answersPath), windowsPathOf(std::getenv("DATABIN_TEST_EXE"))});
    words.insert(words.end(), args.begin(), args.end());
    // Returns only after the starter has ended, so the answers file can be removed next.
    ToolRun run = runChild(std::move(words), {});
    ::unlink(answersPath);
    return run;
}

}  // namespace

ToolRun runToolInNewConsole(const std::vector<std::string>& args, const std::string& answers) {
    return runThroughNewConsole({}, args, answers);
}

bool consoleScreenAvailable() { return newConsoleAvailable() && std::getenv("DISPLAY") != nullptr; }

ToolRun runToolOnConsoleScreen(const std::vector<std::string>& args) {
    // The answers file is passed here too, though empty, so the words after the option keep their
    // order.
    return runThroughNewConsole({"--screen"}, args, "");
}

std::string windowsPathOf(const std::string& path) {
    // `path` must be absolute: "tmp/x" would become "Z:tmp\x", which is relative to the drive's
    // current directory.
    std::string windows = "Z:" + path;
    for (char& c : windows) c = c == '/' ? '\\' : c;
    return windows;
}

bool toolIsWindows() { return std::getenv("DATABIN_TEST_CRLF") != nullptr; }

std::string toolLines(const std::string& text) {
    if (!toolIsWindows()) return text;
    std::string converted;
    for (char c : text) {
        // Expects bare "\n" in `text`: an "\r\n" already there would come out as "\r\r\n".
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

}  // namespace test_support
