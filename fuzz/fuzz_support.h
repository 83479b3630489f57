// What every fuzz target shares: a private scratch directory to run the tool in, a standard
// output that costs nothing or can be read back, and a look at what a run left on disk.
// LLVMFuzzerInitialize, defined with these helpers, sets both up for every target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz_support {

// Removes everything inside the working directory.
void emptyWorkDir();

// The tool's messages since the last call: they go to a memory file, not to the terminal.
std::string takeStdout();

// Writes `bytes` to `path`, replacing it; aborts when that fails (the harness is broken then).
void writeFileOrDie(const std::string& path, const std::uint8_t* bytes, std::size_t length);

// A file or directory below the working directory, by its path relative to it.
struct TreeItem {
    std::string path;
    bool isRegularFile;
    std::uint64_t size;
};
// Everything below the working directory, and whether the directory holding it ("..") still
// holds nothing but the working directory, i.e. whether nothing escaped upwards.
std::vector<TreeItem> listWorkDir();
bool nothingBesideWorkDir();

// The line every command but the unpack and the import prints for an archive of `size` bytes,
// too few for a header: the unpack finds no entry in such a file and prints nothing.
std::string tooShortLine(const std::string& archivePath, std::size_t size);

// Reports a broken promise of the tool and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz_support
