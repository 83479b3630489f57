// Fuzz target: compacting arbitrary archive bytes. Refused or failed, the archive must be left
// byte for byte as it was, with no new file or journal beside it; it is refused exactly when the
// unpack reports damage. Compacted, it must be no longer than before, keep its header and offset
// table, and unpack to the same files, with the same messages, as the bytes it was made from.
#include <algorithm>
#include <cstdio>
#include <string>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "databin/format/byte_order.h"
#include "databin/format/layout.h"
#include "databin/write/compact.h"
#include "fuzz_inputs.h"
#include "fuzz_support.h"
#include "unpacked_files.h"

namespace {

using fuzz_inputs::Bytes;
using fuzz_support::fail;

const std::string kArchive = "archive.bin";
const std::string kOriginal = "original.bin";

// Only the archive itself may be in the working directory after a compaction.
void checkNothingBeside() {
    for (const fuzz_support::TreeItem& item : fuzz_support::listWorkDir()) {
        if (item.path != kArchive) fail("the compaction left " + item.path);
    }
    if (!fuzz_support::nothingBesideWorkDir()) fail("written beside the working directory");
}

// The header and the offset table, as far as the file holds them.
Bytes indexFront(const Bytes& archive) {
    const std::uint32_t fileCount =
        archive.size() >= databin::kHeaderSize ? databin::readU32le(archive, databin::kFileCountField).value_or(0) : 0;
    const std::uint64_t end = databin::kTableStart + std::uint64_t{databin::kTableValueSize} * fileCount;
    return Bytes(archive.begin(), archive.begin() + static_cast<long>(std::min<std::uint64_t>(end, archive.size())));
}

// True when `output` is one or more lines, each an error line.
bool errorLinesAlone(const std::string& output) {
    if (output.empty() || output.back() != '\n') return false;
    for (std::size_t pos = 0; pos < output.size(); pos = output.find('\n', pos) + 1) {
        if (output.compare(pos, 8, "ERROR!! ") != 0) return false;
    }
    return true;
}

void checkCompacted(const Bytes& oldArchive, const Bytes& newArchive, const std::string& output) {
    if (newArchive.size() > oldArchive.size()) fail("the compacted archive is longer");
    char expected[160];
    std::snprintf(expected, sizeof expected, "Compacted %s: %zu bytes reclaimed, %zu bytes now.\n", kArchive.c_str(),
                  oldArchive.size() - newArchive.size(), newArchive.size());
    if (output != expected) fail("compaction reported\n" + output + "instead of\n" + expected);
    if (newArchive.size() == oldArchive.size() && newArchive != oldArchive)
        fail("nothing reclaimed, yet bytes changed");
    const Bytes front = indexFront(oldArchive);
    if (newArchive.size() < front.size() || !std::equal(front.begin(), front.end(), newArchive.begin())) {
        fail("the header or the offset table changed");
    }
    const std::string newOutput = fuzz_support::unpackTo(kArchive, "after");
    const std::string oldOutput = fuzz_support::unpackTo(kOriginal, "before");
    if (oldOutput.find("ERROR!! ") != std::string::npos)
        fail("compacted an archive the unpack finds damaged:\n" + oldOutput);
    if (newOutput != oldOutput)
        fail("the unpack prints\n" + newOutput + "after the compaction, and before it\n" + oldOutput);
    const auto before = fuzz_support::filesByName("before");
    const auto after = fuzz_support::filesByName("after");
    if (before.size() != after.size()) fail("the compacted archive unpacks to other files");
    for (const auto& [name, path] : before) {
        const auto found = after.find(name);
        if (found == after.end()) fail("the compacted archive has no " + name);
        if (!fuzz_support::sameBytes(path, found->second)) fail("the compacted archive's " + name + " differs");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::emptyWorkDir();
    fuzz_support::writeFileOrDie(kArchive, data, size);
    const Bytes oldArchive(data, data + size);
    cli::ConsoleEvents events;
    const databin::CompactStatus status = databin::compactArchive(kArchive, events, {.force = true});
    const std::string output = fuzz_support::takeStdout();
    checkNothingBeside();
    const Bytes newArchive = archive_builder::readFile(kArchive).value_or(Bytes{});
    if (status == databin::CompactStatus::Compacted) {
        fuzz_support::writeFileOrDie(kOriginal, data, size);
        checkCompacted(oldArchive, newArchive, output);
        return 0;
    }
    // A scratch folder in memory takes every write: a failure can only be a refusal.
    if (status == databin::CompactStatus::WriteFailed) fail("the compaction failed to write:\n" + output);
    if (newArchive != oldArchive) fail("a refused compaction changed the archive");
    if (size < databin::kHeaderSize) {
        if (output != fuzz_support::tooShortLine(kArchive, size)) fail("a file shorter than a header got\n" + output);
        return 0;
    }
    // Loading reports every record past the end of the file first, in the unpack's words.
    if (!errorLinesAlone(output)) fail("a refusal is not error lines alone:\n" + output);
    const std::string unpackOutput = fuzz_support::unpackTo(kArchive, "unpacked");
    if (unpackOutput.find("ERROR!! ") == std::string::npos)
        fail("refused an archive the unpack finds sound:\n" + output);
    return 0;
}
