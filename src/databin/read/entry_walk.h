// The one walk over an archive's entries that every reading command shares: it visits the
// selected entries in table order, reads (and inflates) each, names it as the unpack does, and
// hands it to a sink that commits it (writes a file, counts it, lists it). It loads nothing
// itself and prints nothing.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "databin/base/progress.h"
#include "databin/format/byte_order.h"
#include "databin/format/entry_problem.h"
#include "databin/format/index.h"
#include "databin/read/entry_selection.h"

namespace databin {

// How much of each selected entry's content the walk reads.
enum class ContentDepth {
    Whole,   // all of it, as the unpack writes it
    Prefix,  // only the bytes that name it (kNamingPrefixSize): fast, but sees less damage
};

// One piece of a walked entry's content. An entry whose content is read whole reaches the sink
// as a single piece (contentOffset 0, lastPiece true). A large one is decoded as a stream and
// reaches it as several pieces, consecutive and in order, so that memory stays bounded whatever
// the entry's size: the first has contentOffset 0, each next one starts where the one before
// ended, and the last has lastPiece set. Only the last may be empty. Nothing of another entry comes
// between them. The problems are known only once the whole content is read: they are set on
// the last piece alone, and the content before it is exactly what a whole read delivers.
struct WalkedEntry {
    std::uint32_t entryNumber;
    const DataBinEntry& entry;
    const std::string& name;                    // the unpack's output name, without its folder
    ByteView content;                           // this piece; valid during the commit only
    std::optional<EntryProblem> recordProblem;  // the record runs past the end of the file (last piece)
    std::optional<EntryProblem> readProblem;    // reading or inflating went wrong (last piece)
    std::uint64_t contentOffset = 0;            // where this piece starts in the entry's content
    bool lastPiece = true;                      // the entry ends with this piece
    const std::any* examined = nullptr;         // what the sink's examine() made of the content, if it ran
};

// Commits the walked entries, piece by piece, in table order.
class EntrySink {
public:
    virtual ~EntrySink() = default;
    virtual void commit(const WalkedEntry& entry) = 0;

    // What the sink works out from an entry's whole content alone, whatever the entries before
    // it: a worker that read the entry ahead of its turn calls this, possibly beside other
    // workers, so that the work runs on every core, and commit() gets the result as `examined`.
    // An entry read on the committing thread, whole or in pieces, comes without it.
    virtual std::any examine(ByteView content) const {
        (void)content;
        return {};
    }
};

// Walks the entries of `dataBin` (read from the open `archive`) that `selection` picks and
// commits each to `sink`. An entry that is not selected is not read, except for the first
// kNamingPrefixSize bytes of its content where its name or its successor's name needs them.
// `progress`, when given, is updated after every planned entry. With `threadCount` above 1,
// entries are read ahead on that many workers (those read whole by number, decoded there, or
// the first bytes of every planned entry), within a budget of bytes in flight, while sink and
// progress see exactly what one thread would show them, in the same order, on the calling thread.
void walkEntries(const DataBin& dataBin, const platform::File& archive, const EntrySelection& selection,
                 ContentDepth depth, EntrySink& sink, ProgressObserver* progress = nullptr, unsigned threadCount = 1);

}  // namespace databin
