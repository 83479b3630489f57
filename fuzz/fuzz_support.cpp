// Scratch directories, captured standard output and tree listings for the fuzz targets.
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz_support {
namespace fs = std::filesystem;
namespace {

std::string scratchRoot;  // the mkdtemp directory; "work" lives inside it
std::string workDir;
int stdoutFd = -1;  // the memory file standing in for standard output

void removeScratch() {
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(scratchRoot, ignored);
}

// Makes a fresh directory "<root>/databin-fuzz-XXXXXX/work" the working directory; root is
// $TMPDIR, or /dev/shm so that the files the tool writes stay in memory. The directory is
// removed when the process exits normally.
void enterScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/dev/shm") + "/databin-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp " + pattern);
    scratchRoot = pattern;
    workDir = scratchRoot + "/work";
    fs::create_directory(workDir);
    fs::current_path(workDir);
    std::atexit(removeScratch);
}

// Sends the tool's messages to a memory file that takeStdout() reads back and empties.
void captureStdout() {
    std::fflush(stdout);
    stdoutFd = ::memfd_create("databin-fuzz-stdout", 0);
    if (stdoutFd < 0 || ::dup2(stdoutFd, STDOUT_FILENO) < 0) fail("can't redirect standard output");
}

}  // namespace

void emptyWorkDir() {
    for (const auto& item : fs::directory_iterator(workDir)) {
        std::error_code ignored;
        fs::permissions(item.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(item.path());
    }
}

std::string takeStdout() {
    std::fflush(stdout);
    std::string text;
    char chunk[4096];
    ssize_t got;
    std::size_t pos = 0;
    while ((got = ::pread(stdoutFd, chunk, sizeof chunk, static_cast<off_t>(pos))) > 0) {
        text.append(chunk, static_cast<std::size_t>(got));
        pos += static_cast<std::size_t>(got);
    }
    if (::ftruncate(stdoutFd, 0) != 0 || ::lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) fail("can't empty stdout");
    return text;
}

void writeFileOrDie(const std::string& path, const std::uint8_t* bytes, std::size_t length) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
    if (!file.flush()) fail("can't write " + path);
}

std::vector<TreeItem> listWorkDir() {
    std::vector<TreeItem> items;
    for (const auto& item : fs::recursive_directory_iterator(workDir)) {
        const bool regular = item.is_regular_file();
        // A plain cut, not fs::relative(), which resolves every link of the path on each call.
        items.push_back({item.path().string().substr(workDir.size() + 1), regular, regular ? item.file_size() : 0});
    }
    return items;
}

bool nothingBesideWorkDir() {
    std::size_t count = 0;
    for (const auto& item : fs::directory_iterator(scratchRoot)) {
        (void)item;
        ++count;
    }
    return count == 1;
}

std::string tooShortLine(const std::string& archivePath, std::size_t size) {
    return "ERROR!! " + archivePath + " is " + std::to_string(size) + " bytes, too short to be a databin file.\n";
}

void fail(const std::string& what) {
    std::fprintf(stderr, "databin fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz_support

// Every target runs in its scratch directory, with standard output captured.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::enterScratchDir();
    fuzz_support::captureStdout();
    return 0;
}
