// One entry number of two archives compared by decoded content: what each side holds, whether
// the two hold the same, and the first bytes that name each side.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "databin/format/entry_problem.h"
#include "databin/format/entry_reader.h"
#include "databin/format/index.h"

namespace databin {

// One archive's side of an entry number.
struct EntrySide {
    bool present = false;           // the archive has an entry of this number
    std::uint64_t contentSize = 0;  // what the unpack writes for it, in bytes
    std::array<std::uint8_t, kNamingPrefixSize> prefix{};
    std::size_t prefixSize = 0;  // the first bytes of the content, all that naming needs
    std::optional<EntryProblem> recordProblem;
    std::optional<EntryProblem> readProblem;

    ByteView namingPrefix() const { return ByteView(prefix.data(), prefixSize); }
    bool damaged() const { return recordProblem.has_value() || readProblem.has_value(); }
};

struct EntryPair {
    EntrySide oldSide;
    EntrySide newSide;
    bool sameContent = false;  // both present, with the same bytes
    // The new side's content, when asked for and not the same, in buffers of its own; or, for
    // an entry too large to be read whole (kWholeReadLimit), nothing: it is read again, in
    // pieces, where it is needed.
    ByteView changedContent;
    EntryBuffers changedBuffers;
    bool changedLeftInArchive = false;
};

// Reads entry i of two archives and compares their content. Each reader keeps its own
// buffers, so one per thread.
class EntryPairReader {
public:
    EntryPairReader(const DataBin& oldBin, const platform::File& oldFile, const DataBin& newBin,
                    const platform::File& newFile)
        : oldBin_(oldBin), newBin_(newBin), oldReader_(oldBin, oldFile), newReader_(newBin, newFile) {}

    // Both sides of entry `entryNumber` (either may be missing), decoded as the unpack decodes
    // them: whole, or in pieces, side by side, when either is too large to be read whole. With
    // `keepChanged`, the new side's content is kept when it differs from the old side's, or when
    // only the new side has the entry, unless it is read in pieces.
    EntryPair read(std::uint32_t entryNumber, bool keepChanged);

private:
    bool readsInPieces(std::uint32_t entryNumber) const;
    EntryPair readInPieces(std::uint32_t entryNumber, bool keepChanged);

    const DataBin& oldBin_;
    const DataBin& newBin_;
    EntryReader oldReader_;
    EntryReader newReader_;
};

}  // namespace databin
