// Unpacking into a folder of its own and finding its files, for the writing commands' targets.
#include "unpacked_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "cli/console_events.h"
#include "databin/format/index.h"
#include "databin/read/unpack.h"
#include "databin/store/archive_reading.h"
#include "fuzz_inputs.h"
#include "fuzz_support.h"

namespace fuzz_support {
namespace fs = std::filesystem;

std::string unpackTo(const std::string& archivePath, const std::string& dir) {
    databin::DataBin dataBin;
    return unpackTo(archivePath, dir, dataBin);
}

// The unpack writes to the fixed folder "_outData", so the result is renamed to `dir` afterwards,
// which leaves that name free for the next unpack.
std::string unpackTo(const std::string& archivePath, const std::string& dir, databin::DataBin& dataBin) {
    cli::ConsoleEvents events;
    (void)databin::loadIndex(dataBin, archivePath, events, databin::unpackAll(events));
    const std::string output = takeStdout();
    if (fs::exists("_outData")) {
        // `dir` must not hold files yet: renaming a folder over a non-empty one throws.
        fs::rename("_outData", dir);
    } else {
        // An unpack that wrote nothing still needs a folder, as the directory_iterator in
        // filesByName() throws on a missing one.
        fs::create_directory(dir);
    }
    return output;
}

std::map<std::string, std::string> filesByName(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::directory_iterator(dir)) {
        if (!item.is_regular_file()) fail("not a plain file: " + item.path().string());
        files[item.path().filename().string()] = item.path().string();
    }
    return files;
}

std::map<std::uint64_t, std::string> filesByEntry(const std::string& dir) {
    std::map<std::uint64_t, std::string> files;
    for (const auto& [name, path] : filesByName(dir)) {
        const std::optional<std::uint64_t> number = fuzz_inputs::leadingNumber(name);
        // emplace() refuses a number already taken, so "0007.dat" beside "0007_body.TMC" fails
        // here instead of one hiding the other.
        if (!number || !files.emplace(*number, path).second) fail("not one file per entry: " + path);
    }
    return files;
}

bool sameBytes(const std::string& pathA, const std::string& pathB) {
    std::ifstream a(pathA, std::ios::binary);
    std::ifstream b(pathB, std::ios::binary);
    // Without this check two unreadable files would both look empty and compare equal.
    if (!a || !b) fail("can't read " + pathA + " or " + pathB);
    // With both ends given, a file that is only the beginning of the other compares unequal.
    return std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
}

}  // namespace fuzz_support
