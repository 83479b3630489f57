// The walk over the selected entries, each handed whole to the caller's callback in entry order.
#include <atomic>

#include "capi/archive_handle.h"
#include "databin/format/entry_kind.h"
#include "databin/format/output_name.h"
#include "databin/read/entry_walk.h"
#include "databin/read/selector_words.h"

namespace capi {
namespace {

// Shows the walk's progress to the caller's callback, and ends the walk once a callback asked.
class CallbackProgress : public databin::ProgressObserver {
public:
    // A null callback is allowed: update() then does nothing and the walk runs on.
    CallbackProgress(databin_progress_callback callback, void* user) : callback_(callback), user_(user) {}

    void update(const databin::WalkProgress& walk) override {
        // Whichever callback asked for the stop, progress is not reported again after it.
        if (callback_ == nullptr || stopped_) return;
        // Built on the stack for this one call, so the caller must copy what it wants to keep from
        // `progress`.
        const databin_progress progress{walk.entriesDone, walk.entryCount, walk.storedDone, walk.storedTotal,
                                        walk.contentBytes};
        if (callback_(user_, &progress) != 0) stop();
    }
    void clear() override {}
    bool stopRequested() const override { return stopped_; }

    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

private:
    databin_progress_callback callback_;
    void* user_;
    bool stopped_ = false;  // the walk asks on the calling thread, where the callbacks run
};

// Gathers each walked entry's pieces into its whole content and hands it to the callback.
class CallbackSink : public databin::EntrySink {
public:
    CallbackSink(const databin::DataBin& dataBin, databin_entry_callback callback, void* user,
                 CallbackProgress& progress)
        : header_(dataBin.header()), callback_(callback), user_(user), progress_(progress) {}

    // Relies on an entry's pieces coming in order, with no other entry's piece between them, since
    // there is a single buffer for them.
    void commit(const databin::WalkedEntry& walked) override {
        if (progress_.stopped()) return;  // read ahead before the stop: not handed over
        databin::ByteView content = walked.content;
        // An entry that comes as one piece is passed on without a copy. Six bytes split as offsets
        // 0 and 4 take this branch twice: the first piece is stored and returns, the second
        // completes the six bytes in whole_.
        if (!walked.lastPiece || walked.contentOffset != 0) {
            whole_.insert(whole_.end(), content.begin(), content.end());
            if (!walked.lastPiece) return;
            // From here `content` views whole_, which must stay unchanged until the callback has
            // returned.
            content = whole_;
        }
        std::vector<databin::EntryProblem> problems;
        if (walked.recordProblem) problems.push_back(*walked.recordProblem);
        if (walked.readProblem) problems.push_back(*walked.readProblem);
        const std::string problem = problemText(problems);
        // The min keeps the prefix inside a content shorter than kKindPrefixSize, an empty one
        // included.
        const std::string kind = databin::entryKind(content.first(std::min(content.size(), databin::kKindPrefixSize)),
                                                    databin::namesCompanion(walked.name));
        // The name, kind and problem pointers borrow strings that live only as long as this call,
        // and `problem` is null for an entry without one.
        const struct databin_entry_info info {
            walked.entryNumber, walked.name.c_str(), kind.c_str(), walked.entry.size, walked.entry.storedSize,
                walked.entry.isCompressed() ? 1 : 0, databin::dataPosFor(header_, walked.entry),
                problem.empty() ? nullptr : problem.c_str()
        };
        if (callback_(user_, &info, content.data(), content.size()) != 0) progress_.stop();
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity of the largest entry, and it leaves the buffer empty for the next entry.
        std::vector<std::uint8_t>().swap(whole_);
    }

private:
    const databin::DataBinHeader header_;
    databin_entry_callback callback_;
    void* user_;
    CallbackProgress& progress_;
    std::vector<std::uint8_t> whole_;  // a large entry's pieces so far
};

}  // namespace
}  // namespace capi

extern "C" {

databin_status databin_read_selected(databin_archive* archive, const char* const* selectors, size_t selector_count,
                                     databin_entry_callback on_entry, void* entry_user,
                                     databin_progress_callback on_progress, void* progress_user) {
    // Null selectors are accepted with a count of 0, which leaves the word list empty.
    if (archive == nullptr || on_entry == nullptr || (selectors == nullptr && selector_count != 0)) {
        return DATABIN_INVALID_ARGUMENT;
    }
    return capi::guarded(archive, [&] {
        if (!archive->open) return capi::fail(archive, DATABIN_INVALID_ARGUMENT, "the archive is not open for reading");
        std::vector<std::string> words;
        for (size_t i = 0; i < selector_count; ++i) {
            // Checked first because building a std::string from a null pointer is undefined.
            if (selectors[i] == nullptr) return capi::fail(archive, DATABIN_INVALID_ARGUMENT, "a selector is null");
            words.emplace_back(selectors[i]);
        }
        const databin::SelectionWords selection = databin::parseSelection(words);
        if (selection.badWord) {
            return capi::fail(archive, DATABIN_BAD_SELECTOR,
                              "\"" + *selection.badWord + "\" is no entry number, range, pattern or kind");
        }
        // Declared before the sink, which keeps a reference to it, so it is destroyed after the
        // sink.
        capi::CallbackProgress progress(on_progress, progress_user);
        capi::CallbackSink sink(archive->open->dataBin, on_entry, entry_user, progress);
        databin::walkEntries(archive->open->dataBin, archive->open->file, selection.selection,
                             databin::ContentDepth::Whole, sink, &progress, capi::decodeThreads());
        // A stop from either callback gives DATABIN_CANCELLED, even one asked for at the last
        // entry. An entry's problem reaches the caller through its info and does not alter this
        // status.
        return progress.stopped() ? capi::fail(archive, DATABIN_CANCELLED, "Cancelled.") : DATABIN_OK;
    });
}

}  // extern "C"
