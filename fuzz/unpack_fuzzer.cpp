// Fuzz target: index loading and the whole unpack pass over arbitrary archive bytes. Beyond
// not crashing, the tool must keep every file inside "_outData/", write one file per entry,
// never more than the entry's `size`, and never more than the input can decode to.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "databin/index.h"
#include "databin/inflater.h"
#include "databin/unpack.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::fail;

// The most one entry's file may hold: what its record claims, capped by the bytes the
// archive really has for it, inflated at deflate's best ratio when it is compressed.
std::uint64_t maxFileSize(const databin::DataBin& dataBin, const databin::DataBinEntry& entry) {
    const std::uint64_t dataPos = databin::dataPosFor(dataBin.header(), entry);
    const std::uint64_t available = dataPos < dataBin.archiveSize ? dataBin.archiveSize - dataPos : 0;
    const std::uint64_t stored = std::min<std::uint64_t>(entry.storedSize, available);
    return std::min<std::uint64_t>(entry.size, entry.isCompressed() ? databin::maxInflatedSize(stored) : stored);
}

// The entry number an output name starts with: "0007.dat", "00012_body.TMC", "00013_body.TMCL".
std::uint64_t entryNumberOf(const std::string& fileName) {
    std::uint64_t number = 0;
    std::size_t digits = 0;
    for (; digits < fileName.size() && fileName[digits] >= '0' && fileName[digits] <= '9'; ++digits) {
        number = number * 10 + static_cast<std::uint64_t>(fileName[digits] - '0');
        if (number > UINT32_MAX) fail("entry number out of range in " + fileName);
    }
    if (digits < 4) fail("output name without an entry number: " + fileName);
    return number;
}

void checkOutput(const databin::DataBin& dataBin, std::size_t inputSize) {
    const std::string outDir = "_outData";
    std::uint64_t fileCount = 0;
    std::uint64_t totalSize = 0;
    for (const fuzz_support::TreeItem& item : fuzz_support::listWorkDir()) {
        if (item.path == "archive.bin" || item.path == outDir) continue;
        if (item.path.rfind(outDir + "/", 0) != 0) fail("written outside the output directory: " + item.path);
        const std::string name = item.path.substr(outDir.size() + 1);
        if (!item.isRegularFile || name.find('/') != std::string::npos) fail("not a plain output file: " + item.path);
        const std::uint64_t entryNumber = entryNumberOf(name);
        if (entryNumber >= dataBin.entries.size()) fail("file of no entry: " + item.path);
        const databin::DataBinEntry& entry = dataBin.entries[entryNumber];
        if (item.size > maxFileSize(dataBin, entry)) fail("file longer than its entry allows: " + item.path);
        ++fileCount;
        totalSize += item.size;
    }
    if (fileCount != dataBin.entries.size()) fail("not one file per entry");
    // Each file holds at most what the whole input inflates to.
    if (totalSize > fileCount * databin::maxInflatedSize(inputSize)) fail("more written than the input justifies");
    if (!fuzz_support::nothingBesideWorkDir()) fail("written beside the working directory");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::emptyWorkDir();
    fuzz_support::writeFileOrDie("archive.bin", data, size);
    databin::DataBin dataBin;
    (void)databin::loadIndex(dataBin, "archive.bin", databin::unpackAll);
    (void)fuzz_support::takeStdout();
    checkOutput(dataBin, size);
    return 0;
}
