// Fuzz target: ngpcDiff of two archives made from one input. Beyond not crashing on either
// archive's damage, the diff must call the two the same (no changed, added or removed entry)
// exactly when their unpacks write the same files with the same bytes, and end with "same"
// only when, besides, neither unpack reports damage.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/console_events.h"
#include "databin/read/diff.h"
#include "fuzz_support.h"
#include "unpacked_files.h"

namespace {

using fuzz_support::fail;
using Bytes = std::vector<std::uint8_t>;

struct ArchivePair {
    Bytes oldBytes;
    Bytes newBytes;
};

// The input: 4 bytes, then a body. The old archive is the body's first `cut` bytes; the new one
// is the old one's first `kept` bytes followed by the rest of the body, so that equal archives,
// edits near the end and unrelated archives are all within reach.
ArchivePair pairOf(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return {Bytes(data, data + size), Bytes(data, data + size)};
    const std::size_t bodySize = size - 4;
    const std::uint8_t* body = data + 4;
    const std::size_t cut = (std::size_t{data[0]} | std::size_t{data[1]} << 8) % (bodySize + 1);
    const std::size_t kept = (std::size_t{data[2]} | std::size_t{data[3]} << 8) % (cut + 1);
    ArchivePair pair{Bytes(body, body + cut), Bytes(body, body + kept)};
    pair.newBytes.insert(pair.newBytes.end(), body + cut, body + bodySize);
    return pair;
}

bool sameTrees(const std::string& dirA, const std::string& dirB) {
    const std::map<std::string, std::string> a = fuzz_support::filesByName(dirA);
    const std::map<std::string, std::string> b = fuzz_support::filesByName(dirB);
    if (a.size() != b.size()) return false;
    for (const auto& [name, path] : a) {
        const auto other = b.find(name);
        if (other == b.end() || !fuzz_support::sameBytes(path, other->second)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::emptyWorkDir();
    const ArchivePair pair = pairOf(data, size);
    fuzz_support::writeFileOrDie("old.bin", pair.oldBytes.data(), pair.oldBytes.size());
    fuzz_support::writeFileOrDie("new.bin", pair.newBytes.data(), pair.newBytes.size());
    cli::ConsoleEvents events;
    const databin::DiffOutcome outcome = databin::diffArchives("old.bin", "new.bin", databin::DiffOptions{}, events);
    const std::string output = fuzz_support::takeStdout();
    const std::string oldUnpack = fuzz_support::unpackTo("old.bin", "old");
    const std::string newUnpack = fuzz_support::unpackTo("new.bin", "new");
    if (outcome == databin::DiffOutcome::Unreadable) {
        if (output.find("ERROR!! ") != 0) fail("unreadable without an error line");
        return 0;
    }
    const bool sameUnpack = sameTrees("old", "new");
    const std::size_t countsPos = output.rfind("Changed ");
    if (countsPos == std::string::npos) fail("no counts line");
    const bool calledSame = output.compare(countsPos, 33, "Changed 0, added 0, removed 0, un") == 0;
    if (calledSame != sameUnpack)
        fail(sameUnpack ? "the same unpacks called different" : "different unpacks called the same");
    const bool damaged =
        oldUnpack.find("ERROR!! ") != std::string::npos || newUnpack.find("ERROR!! ") != std::string::npos;
    if ((outcome == databin::DiffOutcome::Same) != (sameUnpack && !damaged)) fail("wrong outcome");
    return 0;
}
