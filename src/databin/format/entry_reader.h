// Reading one entry's content out of an open archive: its stored bytes, inflated when the
// entry is compressed, or only the first bytes that name it. Buffers are reused from entry to
// entry. Reading prints nothing: what is wrong comes back with the content.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "databin/format/byte_buffer.h"
#include "databin/format/entry_problem.h"
#include "databin/format/index.h"
#include "databin/format/inflater.h"

namespace databin {

// Content bytes that decide an entry's output name: the model signature and name end at 0x60.
constexpr std::size_t kNamingPrefixSize = 0x60;

// Content handed out piece by piece (readPieces) comes in pieces this large, and stored bytes are
// read in pieces of kStoredPieceSize.
constexpr std::size_t kContentPieceSize = std::size_t{1} << 20;
constexpr std::size_t kStoredPieceSize = std::size_t{256} << 10;
static_assert(kContentPieceSize >= kNamingPrefixSize, "an entry's first piece names it");

// An entry that reading whole would take more than this for (stored and decoded bytes) is read
// as a stream instead, in pieces: so that no entry, whatever its size, holds more than this.
constexpr std::uint64_t kWholeReadLimit = std::uint64_t{8} << 20;

// What reading `entry` whole may take: its stored bytes in the file and, when compressed, the
// most its stream can decode to.
std::uint64_t wholeReadCost(const DataBin& dataBin, const DataBinHeader& header, const DataBinEntry& entry);

// The buffers a reader decodes into. Moving them moves no bytes, so a content view taken from
// them stays valid wherever they go.
struct EntryBuffers {
    ByteBuffer stored;
    ByteBuffer inflated;
};

struct EntryRead {
    ByteView content;
    std::optional<EntryProblem> problem;  // at most one per read: the first thing that went wrong
};

class EntryReader {
public:
    EntryReader(const DataBin& dataBin, const platform::File& archive)
        : dataBin_(dataBin), header_(dataBin.header()), archive_(archive) {}

    // The content of entry `entryNumber`: its first `size` bytes, or fewer when the archive does
    // not deliver them all, with the problem that says why. The view stays valid until the next
    // call. Memory is bounded by what the archive really holds, whatever the record claims.
    EntryRead read(std::uint32_t entryNumber);
    // The same content, read or decoded straight into `room` (wholeReadCost() bytes at least)
    // instead of the reader's own buffers, so that it need not be copied there: the view then
    // lies in `room`, unless memory ran out.
    EntryRead readInto(std::uint32_t entryNumber, std::uint8_t* room);

    // The first min(size, kNamingPrefixSize) bytes of the content, or fewer when the archive does
    // not deliver them. Reads and inflates only what they take. The problem is the one read()
    // reports when it shows in the stored range or in those first bytes; others go unseen.
    EntryRead readPrefix(std::uint32_t entryNumber);

    // The content of entry `entryNumber`, as read() delivers it, handed to `emit` in consecutive
    // pieces of at most kContentPieceSize bytes as it is decoded: every piece but the last is
    // full and comes with no problem; the last (possibly empty) comes with the problem read()
    // would report, or none. Memory is
    // bounded by a constant whatever the entry's size. Inflates with zlib's engine.
    using PieceSink = std::function<void(ByteView piece, bool last, const std::optional<EntryProblem>& problem)>;
    void readPieces(std::uint32_t entryNumber, const PieceSink& emit);

    // The content of entry `entryNumber` as readPieces hands it out, but in one piece, decoded
    // by the fastest engine, when reading it whole takes at most kWholeReadLimit.
    void readBounded(std::uint32_t entryNumber, const PieceSink& emit);

    // Hands over the buffers that the last read's content lies in, so that the content outlives
    // the next read, and decodes into `spare` from now on.
    EntryBuffers swapBuffers(EntryBuffers spare) {
        std::swap(stored_, spare.stored);
        std::swap(inflated_, spare.inflated);
        return spare;
    }

private:
    ByteView readStored(const DataBinEntry& entry, EntryRead& result, std::uint8_t* room);
    ByteView inflateStored(const DataBinEntry& entry, ByteView stored, EntryRead& result, std::uint8_t* room);
    ByteView inflatePrefix(const DataBinEntry& entry, std::uint64_t dataPos, std::size_t storedHere, EntryRead& result);

    const DataBin& dataBin_;
    const DataBinHeader header_;
    const platform::File& archive_;
    ByteBuffer stored_;
    ByteBuffer inflated_;
    Inflater inflater_;
    std::array<std::uint8_t, kNamingPrefixSize> prefix_{};
    std::vector<std::uint8_t> piece_;
    ByteBuffer storedPiece_;   // readPieces' input
    ByteBuffer contentPiece_;  // readPieces' output
};

}  // namespace databin
