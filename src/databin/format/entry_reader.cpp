// Entry content: stored bytes read at their 64-bit position, inflated when compressed.
#include "databin/format/entry_reader.h"

#include <algorithm>

namespace databin {
namespace {

// A prefix is inflated from pieces this large: a stream's first block header and the codes of
// its first 0x60 bytes nearly always fit in one.
constexpr std::size_t kPrefixPieceSize = 1024;

EntryProblem problemOf(std::uint32_t entryNumber, EntryFault fault, std::uint64_t count, std::uint64_t expected) {
    return EntryProblem{entryNumber, fault, count, expected};
}

}  // namespace

std::uint64_t wholeReadCost(const DataBin& dataBin, const DataBinHeader& header, const DataBinEntry& entry) {
    const std::uint64_t stored = storedInFile(dataBin, header, entry);
    return stored + (entry.isCompressed() ? std::min<std::uint64_t>(entry.size, maxInflatedSize(stored)) : 0);
}

EntryRead EntryReader::read(std::uint32_t entryNumber) { return readInto(entryNumber, nullptr); }

EntryRead EntryReader::readInto(std::uint32_t entryNumber, std::uint8_t* room) {
    const DataBinEntry& entry = dataBin_.entries[entryNumber];
    EntryRead result;
    // A stored entry's content is its stored bytes; a compressed one's stored bytes are only input.
    const ByteView stored = readStored(entry, result, entry.isCompressed() ? nullptr : room);
    const bool noMemory = result.problem && result.problem->fault == EntryFault::NoMemory;  // then it is empty
    if (!noMemory) {
        result.content = entry.isCompressed() ? inflateStored(entry, stored, result, room)
                                              : stored.first(std::min<std::size_t>(stored.size(), entry.size));
    }
    if (result.problem) result.problem->entryNumber = entryNumber;
    return result;
}

ByteView EntryReader::readStored(const DataBinEntry& entry, EntryRead& result, std::uint8_t* room) {
    const std::uint64_t dataPos = dataPosFor(header_, entry);
    const auto wanted = static_cast<std::size_t>(storedInFile(dataBin_, header_, entry));
    std::uint8_t* bytes = room != nullptr ? room : stored_.reserve(wanted);
    if (bytes == nullptr) {
        result.problem = problemOf(0, EntryFault::NoMemory, wanted, 0);
        return {};
    }
    const std::size_t got = archive_.readAt(dataPos, bytes, wanted);
    if (got < entry.storedSize) result.problem = problemOf(0, EntryFault::StoredPastEnd, got, entry.storedSize);
    return ByteView(bytes, got);
}

ByteView EntryReader::inflateStored(const DataBinEntry& entry, ByteView stored, EntryRead& result, std::uint8_t* room) {
    // A damaged record may claim any size; the stream itself bounds what it can decode to.
    const std::size_t capacity =
        static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, maxInflatedSize(stored.size())));
    std::uint8_t* out = room != nullptr ? room : inflated_.reserve(capacity);
    if (out == nullptr) {
        result.problem = problemOf(0, EntryFault::NoMemory, capacity, 0);
        return {};
    }
    const InflateResult inflated = inflater_.inflate(stored, out, capacity);
    if (!result.problem) {  // a stream cut short by the end of the file is reported as that alone
        if (inflated.status == InflateStatus::Damaged) {
            result.problem = problemOf(0, EntryFault::StreamDamaged, inflated.produced, entry.size);
        } else if (inflated.status == InflateStatus::Overflow) {
            result.problem = problemOf(0, EntryFault::StreamTooLong, 0, entry.size);
        } else if (inflated.produced < entry.size) {
            result.problem = problemOf(0, EntryFault::StreamTooShort, inflated.produced, entry.size);
        }
    }
    return ByteView(out, inflated.produced);
}

EntryRead EntryReader::readPrefix(std::uint32_t entryNumber) {
    const DataBinEntry& entry = dataBin_.entries[entryNumber];
    // A compressed entry this small is read whole, so that its stream's end is checked as read() does.
    if (entry.isCompressed() && entry.size <= kNamingPrefixSize) return read(entryNumber);
    const std::uint64_t dataPos = dataPosFor(header_, entry);
    const auto storedHere = static_cast<std::size_t>(storedInFile(dataBin_, header_, entry));
    EntryRead result;
    if (storedHere < entry.storedSize) {
        result.problem = problemOf(entryNumber, EntryFault::StoredPastEnd, storedHere, entry.storedSize);
    }
    if (entry.isCompressed()) {
        result.content = inflatePrefix(entry, dataPos, storedHere, result);
    } else {
        const std::size_t wanted = std::min({storedHere, std::size_t{entry.size}, kNamingPrefixSize});
        result.content = ByteView(prefix_.data(), archive_.readAt(dataPos, prefix_.data(), wanted));
    }
    if (result.problem) result.problem->entryNumber = entryNumber;
    return result;
}

ByteView EntryReader::inflatePrefix(const DataBinEntry& entry, std::uint64_t dataPos, std::size_t storedHere,
                                    EntryRead& result) {
    piece_.resize(kPrefixPieceSize);
    std::size_t taken = 0;
    const auto nextPiece = [&]() -> ByteView {
        const std::size_t wanted = std::min(storedHere - taken, piece_.size());
        const std::size_t got = archive_.readAt(dataPos + taken, piece_.data(), wanted);
        taken += got;
        return ByteView(piece_.data(), got);
    };
    const InflateResult inflated = inflater_.inflateStart(nextPiece, prefix_.data(), prefix_.size());
    // The output is smaller than `size` here, so a stream that ends within it ends short.
    if (!result.problem) {
        if (inflated.status == InflateStatus::Damaged) {
            result.problem = problemOf(0, EntryFault::StreamDamaged, inflated.produced, entry.size);
        } else if (inflated.status == InflateStatus::Complete) {
            result.problem = problemOf(0, EntryFault::StreamTooShort, inflated.produced, entry.size);
        }
    }
    return ByteView(prefix_.data(), inflated.produced);
}

void EntryReader::readPieces(std::uint32_t entryNumber, const PieceSink& emit) {
    const DataBinEntry& entry = dataBin_.entries[entryNumber];
    std::uint8_t* storedRoom = storedPiece_.reserve(kStoredPieceSize);
    std::uint8_t* contentRoom = contentPiece_.reserve(kContentPieceSize);
    std::optional<EntryProblem> problem;
    if (storedRoom == nullptr || contentRoom == nullptr) {
        problem = problemOf(entryNumber, EntryFault::NoMemory, kStoredPieceSize + kContentPieceSize, 0);
        emit({}, true, problem);
        return;
    }
    const std::uint64_t dataPos = dataPosFor(header_, entry);
    const std::uint64_t storedHere = storedInFile(dataBin_, header_, entry);
    // The stored bytes, read in pieces; a short read ends them there, as it ends read()'s.
    std::uint64_t taken = 0;
    bool cutShort = false;
    const auto readStoredPiece = [&](std::uint8_t* room, std::size_t roomSize) -> ByteView {
        if (cutShort || taken >= storedHere) return {};
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(storedHere - taken, roomSize));
        const std::size_t got = archive_.readAt(dataPos + taken, room, wanted);
        taken += got;
        cutShort = got < wanted;
        return ByteView(room, got);
    };
    // What read() would have read of the stored bytes: all of them, unless a read fell short.
    const auto storedGot = [&] { return cutShort ? taken : storedHere; };
    if (!entry.isCompressed()) {
        // The content is the first `size` stored bytes: only those are read.
        const std::uint64_t contentSize = std::min<std::uint64_t>(storedHere, entry.size);
        ByteView piece = readStoredPiece(
            contentRoom, static_cast<std::size_t>(std::min<std::uint64_t>(contentSize, kContentPieceSize)));
        while (!cutShort && taken < contentSize) {
            emit(piece, false, std::nullopt);
            piece = readStoredPiece(
                contentRoom, static_cast<std::size_t>(std::min<std::uint64_t>(contentSize - taken, kContentPieceSize)));
        }
        if (storedGot() < entry.storedSize)
            problem = problemOf(entryNumber, EntryFault::StoredPastEnd, storedGot(), entry.storedSize);
        emit(piece, true, problem);
        return;
    }
    std::uint64_t emitted = 0;
    const InflateResult inflated =
        inflater_.inflatePieces([&] { return readStoredPiece(storedRoom, kStoredPieceSize); },
                                std::min<std::uint64_t>(entry.size, maxInflatedSize(storedHere)),
                                std::span<std::uint8_t>(contentRoom, kContentPieceSize),
                                [&](ByteView piece) {
                                    emitted += piece.size();
                                    emit(piece, false, std::nullopt);
                                });
    // As read() does: a stream cut short by the end of the file is reported as that alone.
    if (storedGot() < entry.storedSize) {
        problem = problemOf(entryNumber, EntryFault::StoredPastEnd, storedGot(), entry.storedSize);
    } else if (inflated.status == InflateStatus::Damaged) {
        problem = problemOf(entryNumber, EntryFault::StreamDamaged, inflated.produced, entry.size);
    } else if (inflated.status == InflateStatus::Overflow) {
        problem = problemOf(entryNumber, EntryFault::StreamTooLong, 0, entry.size);
    } else if (inflated.produced < entry.size) {
        problem = problemOf(entryNumber, EntryFault::StreamTooShort, inflated.produced, entry.size);
    }
    emit(ByteView(contentRoom, static_cast<std::size_t>(inflated.produced - emitted)), true, problem);
}

void EntryReader::readBounded(std::uint32_t entryNumber, const PieceSink& emit) {
    if (wholeReadCost(dataBin_, header_, dataBin_.entries[entryNumber]) > kWholeReadLimit) {
        readPieces(entryNumber, emit);
        return;
    }
    const EntryRead whole = read(entryNumber);
    emit(whole.content, true, whole.problem);
}

}  // namespace databin
