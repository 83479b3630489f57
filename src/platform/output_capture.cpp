// OutputCapture: standard output's descriptor pointed at a scratch file and back.
#include "platform/output_capture.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace platform {
namespace {

#ifdef _WIN32
// The C runtime's tmpfile() creates its file in the root of the drive, where a user may not
// write; the user's temporary folder is the place. "D" deletes the file when it is closed.
std::FILE* openScratch() {
    char folder[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > sizeof folder) return nullptr;
    if (GetTempFileNameA(folder, "dbn", 0, path) == 0) return nullptr;
    return std::fopen(path, "w+bD");
}
int duplicate(int fd) { return _dup(fd); }
int duplicateTo(int fd, int target) { return _dup2(fd, target); }
void closeDescriptor(int fd) { _close(fd); }
int descriptorOf(std::FILE* file) { return _fileno(file); }
#else
std::FILE* openScratch() { return std::tmpfile(); }
int duplicate(int fd) { return dup(fd); }
int duplicateTo(int fd, int target) { return dup2(fd, target); }
void closeDescriptor(int fd) { close(fd); }
int descriptorOf(std::FILE* file) { return fileno(file); }
#endif

}  // namespace

OutputCapture::OutputCapture() {
    std::fflush(stdout);
    scratch_ = openScratch();
    if (scratch_ == nullptr) return;
    savedOutput_ = duplicate(descriptorOf(stdout));
    if (savedOutput_ < 0 || duplicateTo(descriptorOf(scratch_), descriptorOf(stdout)) < 0) return;
    active_ = true;
}

OutputCapture::~OutputCapture() {
    (void)finish();  // what was printed is dropped: nobody asked for it
}

std::string OutputCapture::finish() {
    std::string text;
    std::fflush(stdout);
    if (active_) {
        (void)duplicateTo(savedOutput_, descriptorOf(stdout));  // nothing better to do when it fails
        active_ = false;
        std::rewind(scratch_);
        char block[4096];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, scratch_)) > 0;) text.append(block, got);
    }
    if (savedOutput_ >= 0) closeDescriptor(savedOutput_);
    savedOutput_ = -1;
    if (scratch_ != nullptr) std::fclose(scratch_);
    scratch_ = nullptr;
    return text;
}

}  // namespace platform
