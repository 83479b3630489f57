// Running the tool as a child process.
#include "support/run_tool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace test_support {

namespace {

ToolRun runChild(std::vector<std::string> words, const std::function<void()>& prepare) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (prepare) prepare();
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ToolRun run;
    char chunk[65536];
    ssize_t got;
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0) run.output.append(chunk, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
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

bool toolIsWindows() { return std::getenv("DATABIN_TEST_CRLF") != nullptr; }

std::string toolLines(const std::string& text) {
    if (!toolIsWindows()) return text;
    std::string converted;
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

}  // namespace test_support
