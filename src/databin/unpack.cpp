// The unpack pass and its command.
#include "databin/unpack.h"

#include <cinttypes>
#include <cstdio>

#include "databin/entry_reader.h"
#include "databin/output_name.h"
#include "databin/printable.h"

namespace databin {
namespace {

constexpr std::uint32_t kProgressInterval = 100;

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

// Writes one output file; a failure is reported with its path, control bytes of the model name
// escaped, and the unpack goes on.
void writeOutputFile(std::uint32_t entryNumber, const std::string& path, ByteView content) {
    std::optional<platform::File> file = platform::File::createNew(path);
    const bool written = file ? file->write(content.data(), content.size()) && file->close()
                              : overwriteFile(path, content);
    if (!written) {
        std::printf("ERROR!! Entry %" PRIu32 ": can't write the output file %s\n", entryNumber,
                    printable(path).c_str());
    }
}

}  // namespace

bool unpackAll(DataBin& dataBin, const platform::File& archive, const std::string& outputDir) {
    if (dataBin.entries.empty()) return false;
    if (!platform::isDirectory(outputDir)) {
        std::printf("ERROR!! Can't create the output directory %s\n", outputDir.c_str());
        return false;
    }
    EntryReader reader(dataBin, archive);
    OutputNamer namer(outputDir);
    const auto entryCount = static_cast<std::uint32_t>(dataBin.entries.size());
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        if (i != 0 && i % kProgressInterval == 0) std::printf("---Unpacked DataFile Count: %" PRIu32 "\n", i);
        const ByteView content = reader.read(i);
        writeOutputFile(i, namer.nameFor(i, content), content);
    }
    return true;
}

}  // namespace databin
