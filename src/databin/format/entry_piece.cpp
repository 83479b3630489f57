// EntryPieceReader: stored content read where it lies; a stream decoded onwards from its last place.
#include "databin/format/entry_piece.h"

#include <algorithm>

namespace databin {
namespace {

constexpr std::size_t kStoredReadSize = std::size_t{64} << 10;
constexpr std::size_t kSkipPieceSize = std::size_t{32} << 10;

}  // namespace

EntryPlace entryPlaceOf(const DataBin& dataBin, std::uint32_t entryNumber) {
    const DataBinHeader header = dataBin.header();
    const DataBinEntry& entry = dataBin.entries[entryNumber];
    return {entryNumber, dataPosFor(header, entry), storedInFile(dataBin, header, entry), entry.storedSize,
            entry.size,  entry.isCompressed()};
}

EntryPieceReader::EntryPieceReader(const EntryPlace& place) : place_(place) {
    // A stored entry's content is its first `size` stored bytes, as far as the file holds them.
    if (!place_.compressed) end_ = decoded_ = std::min<std::uint64_t>(place_.storedHere, place_.size);
}

std::size_t EntryPieceReader::read(const platform::File& archive, std::uint64_t offset, std::span<std::uint8_t> out,
                                   EventSink& events) {
    if (place_.compressed) return readCompressed(archive, offset, out, events);
    const std::uint64_t contentSize = *end_;
    if (out.size() > contentSize || offset > contentSize - out.size()) endAt(std::nullopt, events);
    if (offset >= contentSize) return 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), contentSize - offset));
    return archive.readAt(place_.dataPos + offset, out.data(), wanted);
}

std::uint64_t EntryPieceReader::skipBefore(std::uint64_t offset) const {
    if (!place_.compressed || (end_ && offset >= *end_)) return 0;
    return offset >= decoded_ ? offset - decoded_ : offset;
}

std::size_t EntryPieceReader::readCompressed(const platform::File& archive, std::uint64_t offset,
                                             std::span<std::uint8_t> out, EventSink& events) {
    if (end_ && offset >= *end_) return 0;
    if (offset < decoded_) {  // before the stream's place: start it over
        taken_ = 0;
        decoded_ = 0;
        started_ = false;
        end_.reset();
    }
    storedPiece_.resize(kStoredReadSize);
    while (decoded_ < offset && !end_) {
        skipped_.resize(kSkipPieceSize);
        (void)decode(archive, skipped_.data(), std::min<std::uint64_t>(offset - decoded_, kSkipPieceSize), events);
    }
    std::size_t got = 0;
    while (got < out.size() && !end_ && decoded_ == offset + got) {
        got += decode(archive, out.data() + got, out.size() - got, events);
    }
    return decoded_ > offset ? static_cast<std::size_t>(std::min<std::uint64_t>(decoded_ - offset, out.size())) : 0;
}

// Decodes up to `capacity` bytes onwards, never past the content's bound. At the bound the content
// ends as read() ends it, whose one inflate() stops there too: with the stream's end, damage, or
// more in it (too long), as zlib sees it going on without room.
std::size_t EntryPieceReader::decode(const platform::File& archive, std::uint8_t* out, std::size_t capacity,
                                     EventSink& events) {
    // A damaged record may claim any size; the stream itself bounds what it can decode to.
    const std::uint64_t contentCap = std::min<std::uint64_t>(place_.size, maxInflatedSize(place_.storedHere));
    capacity = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, contentCap - decoded_));
    const auto nextPiece = [&]() -> ByteView {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(place_.storedHere - taken_, storedPiece_.size()));
        const std::size_t got = wanted == 0 ? 0 : archive.readAt(place_.dataPos + taken_, storedPiece_.data(), wanted);
        taken_ += got;
        return ByteView(storedPiece_.data(), got);
    };
    InflateResult result =
        started_ ? inflater_.inflateMore(nextPiece, out, capacity) : inflater_.inflateStart(nextPiece, out, capacity);
    started_ = true;
    decoded_ += result.produced;
    if (result.status == InflateStatus::Overflow && decoded_ >= contentCap) {
        result.status = inflater_.inflatePastFullOutput(nextPiece).status;
        if (result.status == InflateStatus::Overflow) {
            endAt(EntryProblem{place_.entryNumber, EntryFault::StreamTooLong, 0, place_.size}, events);
            return result.produced;
        }
    }
    if (result.status == InflateStatus::Damaged) {
        endAt(EntryProblem{place_.entryNumber, EntryFault::StreamDamaged, decoded_, place_.size}, events);
    } else if (result.status == InflateStatus::Complete) {
        endAt(decoded_ < place_.size
                  ? std::optional(EntryProblem{place_.entryNumber, EntryFault::StreamTooShort, decoded_, place_.size})
                  : std::nullopt,
              events);
    }
    return result.produced;
}

// The content ends at what has been decoded, with `problem` (or none).
void EntryPieceReader::endAt(std::optional<EntryProblem> problem, EventSink& events) {
    end_ = decoded_;
    // As read() does: a stream cut short by the end of the file is reported as that alone.
    if (place_.storedHere < place_.storedSize) {
        problem = EntryProblem{place_.entryNumber, EntryFault::StoredPastEnd, place_.storedHere, place_.storedSize};
    }
    if (problem && !reported_) events.report(EntryFaultEvent{*problem});
    reported_ = reported_ || problem.has_value();
}

}  // namespace databin
