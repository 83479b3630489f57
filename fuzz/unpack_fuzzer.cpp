// Fuzz target: index loading and the whole unpack pass over arbitrary archive bytes, then the
// verify and an extract of the same bytes. Beyond not crashing, the tool must keep every file
// inside "_outData/", write one file per entry, never more than the entry's `size`, and never
// more than the input can decode to; the verify must print the unpack's error lines, entry by
// entry, and the extract must write the very files the unpack wrote. Links planted in
// "_outData/" beforehand, at names the unpack may give, must be replaced, never written through:
// the files they point at (the archive itself among them) keep their bytes, and a dangling one
// creates nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "databin/format/index.h"
#include "databin/format/inflater.h"
#include "databin/format/layout.h"
#include "databin/read/extract.h"
#include "databin/read/unpack.h"
#include "databin/read/verify.h"
#include "databin/store/archive_reading.h"
#include "fuzz_support.h"
#include "platform/file.h"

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

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The entry an error line is about; lines about the whole archive come first.
std::uint64_t entryOfLine(const std::string& line) {
    const std::string prefix = "ERROR!! Entry ";
    if (line.rfind(prefix, 0) != 0) return 0;
    return std::strtoull(line.c_str() + prefix.size(), nullptr, 10);
}

// The unpack prints every record's line when it loads the index, the verify prints it with its
// entry: in entry order, both must print the same lines.
void checkVerifyAgainstUnpack(const std::string& unpackOutput, const std::string& verifyOutput) {
    std::vector<std::string> expected;
    for (const std::string& line : linesOf(unpackOutput)) {
        if (line.rfind("---Unpacked DataFile Count: ", 0) != 0) expected.push_back(line);
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return entryOfLine(a) < entryOfLine(b); });
    std::vector<std::string> got = linesOf(verifyOutput);
    if (!got.empty() && got.back().rfind("Checked ", 0) == 0) got.pop_back();
    if (got != expected)
        fail("the verify's error lines differ from the unpack's:\n" + unpackOutput + "--\n" + verifyOutput);
}

// The extract of entry 1 and of the companions writes what the unpack wrote under those names.
void checkExtractAgainstUnpack() {
    databin::EntrySelection selection;
    selection.addRange(1, 1);
    selection.addPattern("*.TMCL");
    cli::ConsoleEvents events;
    (void)databin::extractEntries("archive.bin", "picked", selection, events);
    (void)fuzz_support::takeStdout();
    for (const fuzz_support::TreeItem& item : fuzz_support::listWorkDir()) {
        if (item.path.rfind("picked/", 0) != 0) continue;
        const std::string name = item.path.substr(7);
        if (archive_builder::readFile(item.path) != archive_builder::readFile("_outData/" + name)) {
            fail("the extract wrote other bytes than the unpack: " + name);
        }
    }
}

// Links at the names of the first entries: to a file beside the archive, to the archive, to a
// name outside the working directory (dangling), and a second name of the file beside it.
const std::string kVictim = "victim";
const std::string kVictimBytes = "the user's own file";
const std::string kOutside = "../planted-target";

std::optional<platform::FileId> victimId;

void plantLinks() {
    namespace fs = std::filesystem;
    const auto bytes = reinterpret_cast<const std::uint8_t*>(kVictimBytes.data());
    fuzz_support::writeFileOrDie(kVictim, bytes, kVictimBytes.size());
    fs::create_directory("_outData");
    fs::create_symlink("../" + kVictim, "_outData/0000.dat");
    fs::create_symlink("../archive.bin", "_outData/0001.dat");
    fs::create_symlink("../" + kOutside, "_outData/0002.dat");
    fs::create_hard_link(kVictim, "_outData/0003.dat");
    victimId = platform::fileIdOf(kVictim);
}

// What the links pointed at is as it was; then the links no output replaced (their entries have
// other names, or are not there) and the file beside the archive go, so that the output can be
// checked as if the folder had been empty.
void checkPlantedLinks(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const std::optional<archive_builder::Bytes> victim = archive_builder::readFile(kVictim);
    if (!victim || std::string(victim->begin(), victim->end()) != kVictimBytes) fail("written through a planted link");
    if (archive_builder::readFile("archive.bin") != archive_builder::Bytes(data, data + size)) {
        fail("the archive was written over");
    }
    if (fs::exists(fs::symlink_status(kOutside))) fail("a dangling planted link created its target");
    for (const char* name : {"_outData/0000.dat", "_outData/0001.dat", "_outData/0002.dat", "_outData/0003.dat"}) {
        const bool planted = fs::is_symlink(fs::symlink_status(name)) || platform::fileIdOf(name) == victimId;
        if (planted) fs::remove(name);
    }
    fs::remove(kVictim);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::emptyWorkDir();
    fuzz_support::writeFileOrDie("archive.bin", data, size);
    plantLinks();
    databin::DataBin dataBin;
    cli::ConsoleEvents unpackEvents;
    (void)databin::loadIndex(dataBin, "archive.bin", unpackEvents, databin::unpackAll(unpackEvents));
    const std::string unpackOutput = fuzz_support::takeStdout();
    checkPlantedLinks(data, size);
    checkOutput(dataBin, size);
    cli::ConsoleEvents events;
    (void)databin::verifyArchive("archive.bin", events);
    const std::string verifyOutput = fuzz_support::takeStdout();
    if (size >= databin::kHeaderSize) {
        checkVerifyAgainstUnpack(unpackOutput, verifyOutput);
    } else if (verifyOutput != fuzz_support::tooShortLine("archive.bin", size)) {
        fail("the verify of a file shorter than a header printed\n" + verifyOutput);
    }
    checkExtractAgainstUnpack();
    return 0;
}
