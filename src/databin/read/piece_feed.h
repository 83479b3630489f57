// One entry's content decoded in pieces on a thread of its own and taken a piece at a time by
// the caller: so that two entries' contents, each read as a stream, can be compared side by
// side in bounded memory.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "databin/format/entry_reader.h"

namespace databin {

class PieceFeed {
public:
    struct Piece {
        ByteView bytes;
        bool last = false;
        std::optional<EntryProblem> problem;  // on the last piece only, as readPieces gives it
    };

    // Starts decoding entry `entryNumber` with `reader` (readBounded), which no one else may use
    // until this feed is gone.
    PieceFeed(EntryReader& reader, std::uint32_t entryNumber);
    // Takes whatever pieces are left, then waits for the decoding thread.
    ~PieceFeed();
    PieceFeed(const PieceFeed&) = delete;
    PieceFeed& operator=(const PieceFeed&) = delete;

    // The next piece, valid until the next call. Once the last was taken: an empty last piece.
    Piece next();

private:
    void put(ByteView bytes, bool last, const std::optional<EntryProblem>& problem);

    std::mutex mutex_;
    std::condition_variable changed_;
    Piece piece_;
    bool full_ = false;       // piece_ is put and not yet done with
    bool held_ = false;       // the caller holds piece_
    bool lastTaken_ = false;  // the caller has the last piece
    std::thread thread_;      // last: started once the rest stands
};

}  // namespace databin
