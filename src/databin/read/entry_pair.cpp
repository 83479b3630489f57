// Comparing entry i of two archives: each side read as the unpack reads it, the old side's
// buffers handed aside so that both contents stand side by side; or, for a large entry, both
// read in pieces at once, the old side on a thread of its own, and compared piece by piece.
#include "databin/read/entry_pair.h"

#include <algorithm>

#include "databin/read/piece_feed.h"

namespace databin {
namespace {

// Fills `side` from a read of entry `entryNumber` of `dataBin`.
void describeSide(EntrySide& side, const DataBin& dataBin, std::uint32_t entryNumber, const EntryRead& read) {
    side.present = true;
    side.contentSize = read.content.size();
    side.prefixSize = std::min(read.content.size(), side.prefix.size());
    std::copy_n(read.content.begin(), side.prefixSize, side.prefix.begin());
    side.recordProblem = recordProblem(dataBin, entryNumber);
    side.readProblem = read.problem;
}

// Builds one side from its content's pieces as they come.
class SideTally {
public:
    SideTally(EntrySide& side, const DataBin& dataBin, std::uint32_t entryNumber) : side_(side) {
        side_.present = true;
        side_.recordProblem = recordProblem(dataBin, entryNumber);
    }

    void add(ByteView piece, bool last, const std::optional<EntryProblem>& problem) {
        const std::size_t room = side_.prefix.size() - side_.prefixSize;
        const std::size_t taken = std::min(room, piece.size());
        std::copy_n(piece.begin(), taken, side_.prefix.begin() + static_cast<std::ptrdiff_t>(side_.prefixSize));
        side_.prefixSize += taken;
        side_.contentSize += piece.size();
        if (last) side_.readProblem = problem;
    }

private:
    EntrySide& side_;
};

}  // namespace

bool EntryPairReader::readsInPieces(std::uint32_t entryNumber) const {
    for (const DataBin* dataBin : {&oldBin_, &newBin_}) {
        if (entryNumber < dataBin->entries.size() &&
            wholeReadCost(*dataBin, dataBin->header(), dataBin->entries[entryNumber]) > kWholeReadLimit) {
            return true;
        }
    }
    return false;
}

EntryPair EntryPairReader::readInPieces(std::uint32_t entryNumber, bool keepChanged) {
    EntryPair pair;
    const bool inOld = entryNumber < oldBin_.entries.size();
    const bool inNew = entryNumber < newBin_.entries.size();
    if (!inOld || !inNew) {
        // One side alone: nothing to compare it with.
        EntrySide& side = inOld ? pair.oldSide : pair.newSide;
        SideTally tally(side, inOld ? oldBin_ : newBin_, entryNumber);
        (inOld ? oldReader_ : newReader_)
            .readBounded(entryNumber, [&](ByteView piece, bool last, const std::optional<EntryProblem>& problem) {
                tally.add(piece, last, problem);
            });
        pair.changedLeftInArchive = keepChanged && inNew;
        return pair;
    }
    SideTally oldTally(pair.oldSide, oldBin_, entryNumber);
    SideTally newTally(pair.newSide, newBin_, entryNumber);
    PieceFeed oldFeed(oldReader_, entryNumber);
    ByteView oldRest;  // of the old side's piece in hand, what is not compared yet
    bool oldEnded = false;
    const auto takeOld = [&] {
        while (oldRest.empty() && !oldEnded) {
            const PieceFeed::Piece piece = oldFeed.next();
            oldTally.add(piece.bytes, piece.last, piece.problem);
            oldRest = piece.bytes;
            oldEnded = piece.last;
        }
    };
    bool same = true;
    newReader_.readBounded(entryNumber, [&](ByteView piece, bool last, const std::optional<EntryProblem>& problem) {
        newTally.add(piece, last, problem);
        while (same && !piece.empty()) {
            takeOld();
            const std::size_t length = std::min(piece.size(), oldRest.size());
            same = length > 0 &&
                   std::equal(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(length), oldRest.begin());
            piece = piece.subspan(length);
            oldRest = oldRest.subspan(length);
        }
        if (last && same) {
            takeOld();
            same = oldRest.empty();  // the old side holds nothing more
        }
    });
    while (!oldEnded) {  // the rest of the old side, for its size and its problems
        oldRest = {};
        takeOld();
    }
    pair.sameContent = same;
    pair.changedLeftInArchive = keepChanged && !same;
    return pair;
}

EntryPair EntryPairReader::read(std::uint32_t entryNumber, bool keepChanged) {
    if (readsInPieces(entryNumber)) return readInPieces(entryNumber, keepChanged);
    EntryPair pair;
    const bool inOld = entryNumber < oldBin_.entries.size();
    const bool inNew = entryNumber < newBin_.entries.size();
    ByteView oldContent;
    if (inOld) {
        const EntryRead oldRead = oldReader_.read(entryNumber);
        describeSide(pair.oldSide, oldBin_, entryNumber, oldRead);
        oldContent = oldRead.content;
    }
    if (!inNew) return pair;
    // The two readers own separate buffers, so the old content stays valid through this read.
    const EntryRead newRead = newReader_.read(entryNumber);
    describeSide(pair.newSide, newBin_, entryNumber, newRead);
    pair.sameContent =
        inOld && std::equal(oldContent.begin(), oldContent.end(), newRead.content.begin(), newRead.content.end());
    if (keepChanged && !pair.sameContent) {
        // Handed over rather than copied: the reader decodes into fresh buffers from now on.
        pair.changedContent = newRead.content;
        pair.changedBuffers = newReader_.swapBuffers({});
    }
    return pair;
}

}  // namespace databin
