// Comparing a file with an entry's content as both are read, one piece of each at a time.
#include "databin/write/content_match.h"

#include <algorithm>
#include <vector>

namespace databin {

// The reader drives the comparison: each piece it delivers is checked against the file's bytes at
// the same offset, and the first verdict other than Same stands.
ContentMatch matchContent(const platform::File& file, std::uint64_t fileSize, EntryReader& reader,
                          std::uint32_t entryNumber, std::optional<EntryProblem>* problem) {
    ContentMatch match = ContentMatch::Same;
    std::vector<std::uint8_t> bytes;
    std::uint64_t offset = 0;
    reader.readBounded(entryNumber, [&](ByteView piece, bool last, const std::optional<EntryProblem>& found) {
        // Taken before the early return, so the entry's problem still arrives after a mismatch.
        if (last && problem != nullptr) *problem = found;
        if (match != ContentMatch::Same) return;
        // `offset` never passes `fileSize`, so the subtraction cannot wrap: with 10 bytes and
        // `offset` 8, a 4-byte piece differs unread.
        if (piece.size() > fileSize - offset) {
            match = ContentMatch::Differs;
            return;
        }
        bytes.resize(piece.size());
        if (file.readAt(offset, bytes.data(), bytes.size()) != bytes.size()) {
            match = ContentMatch::CantRead;
            return;
        }
        if (!std::equal(piece.begin(), piece.end(), bytes.begin())) match = ContentMatch::Differs;
        offset += piece.size();
        // Catches a file that goes on after the content ends.
        if (last && offset != fileSize) match = ContentMatch::Differs;
    });
    return match;
}

}  // namespace databin
