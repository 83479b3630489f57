// Fuzz target: reading pieces of the entries of arbitrary archive bytes, as the window's preview
// does. Beyond not crashing, the pieces read in turn must join to exactly what a whole read of
// the entry gives, with its problem reported once; a piece read afterwards at an earlier offset
// (the stream started over) must be that part of the content again.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "databin/base/events.h"
#include "databin/format/entry_piece.h"
#include "databin/format/entry_reader.h"
#include "databin/store/archive_reading.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::fail;

// Only the faults: what a read of a piece may report.
class FaultsSeen final : public databin::EventSink {
public:
    void report(const databin::Event& event) override {
        if (const auto* fault = std::get_if<databin::EntryFaultEvent>(&event)) problems.push_back(fault->problem);
    }
    std::vector<databin::EntryProblem> problems;
};

std::string problemsText(const std::vector<databin::EntryProblem>& problems) {
    std::string text = "{";
    for (const databin::EntryProblem& problem : problems) {
        text += " fault " + std::to_string(static_cast<int>(problem.fault)) + " count " +
                std::to_string(problem.count) + " of " + std::to_string(problem.expected);
    }
    return text + " }";
}

// The first entries only: each is read whole several times, and an input's time stays bounded.
constexpr std::uint32_t kEntriesChecked = 16;

void checkEntry(const databin::OpenArchive& archive, std::uint32_t entryNumber, std::size_t pieceSize) {
    const std::string where = "entry " + std::to_string(entryNumber);
    databin::EntryReader wholeReader(archive.dataBin, archive.file);
    const databin::EntryRead whole = wholeReader.read(entryNumber);
    const std::vector<std::uint8_t> expected(whole.content.begin(), whole.content.end());

    databin::EntryPieceReader reader(databin::entryPlaceOf(archive.dataBin, entryNumber));
    FaultsSeen seen;
    std::vector<std::uint8_t> joined;
    std::vector<std::uint8_t> piece(pieceSize);
    for (std::size_t got = piece.size(); got == piece.size() && joined.size() <= expected.size();) {
        got = reader.read(archive.file, joined.size(), piece, seen);
        joined.insert(joined.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
    }
    if (joined != expected) {
        fail(where + ": the pieces join to " + std::to_string(joined.size()) + " bytes, not the whole read's " +
             std::to_string(expected.size()) + " (pieces of " + std::to_string(pieceSize) + ")");
    }
    const std::vector<databin::EntryProblem> problems =
        whole.problem ? std::vector<databin::EntryProblem>{*whole.problem} : std::vector<databin::EntryProblem>{};
    if (seen.problems != problems)
        fail(where + ": the pieces report " + problemsText(seen.problems) + ", the whole read " +
             problemsText(problems));

    // Back to the middle: a compressed entry's stream starts over.
    const std::size_t middle = expected.size() / 2;
    const std::size_t got = reader.read(archive.file, middle, piece, seen);
    const std::size_t wanted = std::min(piece.size(), expected.size() - middle);
    if (got != wanted || !std::equal(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got),
                                     expected.begin() + static_cast<std::ptrdiff_t>(middle)))
        fail(where + ": a piece read again is not that part of the content");
    if (seen.problems != problems) fail(where + ": a problem reported twice");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz_support::emptyWorkDir();
    fuzz_support::writeFileOrDie("archive.bin", data, size);
    databin::IgnoredEvents opening;
    const std::optional<databin::OpenArchive> archive = databin::openArchive("archive.bin", opening);
    if (!archive) return 0;
    // Piece sizes from 64 bytes to 64 KiB, chosen by the input's last byte.
    const std::size_t pieceSize = std::size_t{64} << (data[size - 1] % 11);
    const auto entries =
        static_cast<std::uint32_t>(std::min<std::size_t>(archive->dataBin.entries.size(), kEntriesChecked));
    for (std::uint32_t i = 0; i < entries; ++i) checkEntry(*archive, i, pieceSize);
    return 0;
}
