// Starting and stopping the file holder process.
#include "support/file_holder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace test_support {
namespace {

// Ends the holder by itself should a test never let go.
constexpr const char* kHoldSeconds = "120";

const char* shareWord(FileHolder::Share share) {
    switch (share) {
        case FileHolder::Share::None:
            return "none";
        case FileHolder::Share::Read:
            return "read";
        case FileHolder::Share::ReadWrite:
            return "readwrite";
    }
    return "none";
}

// Makes `fd` the child's descriptor `target`, open across exec. When the test runs without a
// standard input, a pipe may already have been given descriptor 0.
void moveTo(int fd, int target) {
    if (fd == target) {
        ::fcntl(fd, F_SETFD, 0);
    } else {
        ::dup2(fd, target);
    }
}

const char* holderExe() { return std::getenv("DATABIN_TEST_HOLD_OPEN"); }

// The holder's first line, "held" once it has the file.
std::string readFirstLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

bool fileHolderAvailable() { return holderExe() != nullptr && *holderExe() != 0; }

FileHolder::FileHolder(const std::string& path, Share share) {
    if (!fileHolderAvailable()) throw std::runtime_error("DATABIN_TEST_HOLD_OPEN is not set");
    std::vector<std::string> words;
    if (const char* launcher = std::getenv("DATABIN_TEST_LAUNCHER"); launcher != nullptr && *launcher != 0) {
        words.emplace_back(launcher);
    }
    words.insert(words.end(), {holderExe(), path, shareWord(share), kHoldSeconds});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // Close-on-exec, so that no tool run started meanwhile keeps the holder's pipes open.
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
        moveTo(input[0], STDIN_FILENO);
        moveTo(output[1], STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    toChild_ = input[1];
    const std::string first = readFirstLine(output[0]);
    ::close(output[0]);
    if (first != "held") {
        release();
        throw std::runtime_error("the file holder did not get " + path + ": " + first);
    }
}

FileHolder::~FileHolder() { release(); }

void FileHolder::release() {
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
    int status = 0;
    if (child_ > 0) ::waitpid(child_, &status, 0);
    child_ = -1;
}

}  // namespace test_support
