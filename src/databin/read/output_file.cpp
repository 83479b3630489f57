// Output files of unpacked and extracted entries.
#include "databin/read/output_file.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "databin/format/printable.h"
#include "platform/file.h"

namespace databin {
namespace {

// Writes `content` over a file left by an earlier unpack and then cuts it to length. Cutting it
// to zero first, as opening with truncation does, makes ext4 write the file back to disk on
// close (its guard for programs that replace a file by truncating it), which made an unpack
// over an earlier one's output more than ten times slower. A failed write leaves the file empty
// rather than holding old bytes after new ones.
bool overwriteFile(const std::string& path, ByteView content) {
    std::optional<platform::File> file = platform::File::openForOverwrite(path);
    if (!file) return false;
    if (!file->write(content.data(), content.size())) {
        (void)file->setLength(0);  // best effort: the failure is reported by the caller
        return false;
    }
    return file->setLength(content.size()) && file->close();
}

}  // namespace

bool writeOutputFile(const std::string& path, ByteView content) {
    std::optional<platform::File> file = platform::File::createNew(path);
    return file ? file->write(content.data(), content.size()) && file->close() : overwriteFile(path, content);
}

bool writeEntryFile(std::uint32_t entryNumber, const std::string& path, ByteView content) {
    if (writeOutputFile(path, content)) return true;
    std::printf("ERROR!! Entry %" PRIu32 ": can't write the output file %s\n", entryNumber, printable(path).c_str());
    return false;
}

}  // namespace databin
