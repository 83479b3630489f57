// Reading any piece of one entry's content, in memory bounded by the piece: for a viewer that
// shows a part of an entry of any size without reading the whole of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "databin/base/events.h"
#include "databin/format/index.h"
#include "databin/format/inflater.h"
#include "platform/file.h"

namespace databin {

// Where an entry's content lies and what its record claims: all that reading a piece takes.
struct EntryPlace {
    std::uint32_t entryNumber = 0;
    std::uint64_t dataPos = 0;
    std::uint64_t storedHere = 0;  // the stored bytes the file holds: storedSize, or fewer at its end
    std::uint32_t storedSize = 0;
    std::uint32_t size = 0;
    bool compressed = false;
};

EntryPlace entryPlaceOf(const DataBin& dataBin, std::uint32_t entryNumber);

// A compressed entry's stream is decoded from its start, what comes before a piece discarded;
// the reader keeps its place in the stream, so that reading on from the last piece goes on from
// there and only a piece before it starts over.
class EntryPieceReader {
public:
    explicit EntryPieceReader(const EntryPlace& place);

    // Copies the content bytes [offset, offset + out.size()) into `out`, as EntryReader::read()
    // delivers the content, and returns how many there are: fewer when the content ends first.
    // What is wrong with the entry is reported once, as an EntryFaultEvent, when a read first
    // reaches it (the end of the content, or the place where its stream breaks). Holds 96 KiB
    // besides `out`, whatever the entry's size.
    std::size_t read(const platform::File& archive, std::uint64_t offset, std::span<std::uint8_t> out,
                     EventSink& events);

    // How many content bytes a read at `offset` would decode first and throw away: none for a
    // stored entry or a stream already there (or ended before it), else those between where the
    // stream stands (its start, when `offset` lies before that) and `offset`.
    std::uint64_t skipBefore(std::uint64_t offset) const;

    const EntryPlace& place() const { return place_; }
    // The content's length once a read has reached its end, or the stored content's from the
    // start; nothing before.
    std::optional<std::uint64_t> knownEnd() const { return end_; }

private:
    std::size_t readCompressed(const platform::File& archive, std::uint64_t offset, std::span<std::uint8_t> out,
                               EventSink& events);
    std::size_t decode(const platform::File& archive, std::uint8_t* out, std::size_t capacity, EventSink& events);
    void endAt(std::optional<EntryProblem> problem, EventSink& events);

    EntryPlace place_;
    Inflater inflater_{InflateEngine::Zlib};
    std::vector<std::uint8_t> storedPiece_;  // the stream's input, kept as zlib may hold some of it
    std::vector<std::uint8_t> skipped_;      // decoded bytes before a piece, thrown away
    std::uint64_t taken_ = 0;                // stored bytes handed to the stream
    std::uint64_t decoded_ = 0;              // content bytes the stream has produced (stored: all)
    bool started_ = false;                   // the stream has been begun
    bool reported_ = false;                  // the entry's problem is out
    std::optional<std::uint64_t> end_;
};

}  // namespace databin
