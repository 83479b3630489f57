// The feed's hand-over: the decoding thread puts a piece and waits until the caller is done with
// it, since the reader decodes the next piece into the same buffer.
#include "databin/read/piece_feed.h"

namespace databin {

PieceFeed::PieceFeed(EntryReader& reader, std::uint32_t entryNumber)
    : thread_([this, &reader, entryNumber] {
          reader.readBounded(entryNumber,
                             [this](ByteView bytes, bool last, const std::optional<EntryProblem>& problem) {
                                 put(bytes, last, problem);
                             });
      }) {}

PieceFeed::~PieceFeed() {
    while (!lastTaken_) (void)next();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        full_ = false;  // done with the last piece: the decoding thread may end
    }
    changed_.notify_all();
    thread_.join();
}

void PieceFeed::put(ByteView bytes, bool last, const std::optional<EntryProblem>& problem) {
    std::unique_lock<std::mutex> lock(mutex_);
    piece_ = Piece{bytes, last, problem};
    full_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !full_; });
}

PieceFeed::Piece PieceFeed::next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (lastTaken_) return Piece{{}, true, std::nullopt};
    if (held_) {
        // The caller is done with the piece it holds.
        held_ = false;
        full_ = false;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return full_; });
    held_ = true;
    lastTaken_ = piece_.last;
    return piece_;
}

}  // namespace databin
