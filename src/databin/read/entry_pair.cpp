// Comparing entry i of two archives: each side read as the unpack reads it, the old side's
// buffers handed aside so that both contents stand side by side.
#include "databin/read/entry_pair.h"

#include <algorithm>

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

}  // namespace

EntryPair EntryPairReader::read(std::uint32_t entryNumber, bool keepChanged) {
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
