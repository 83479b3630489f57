// The reading commands over a handle: verify, extract, find and diff, as the console runs them,
// their events and progress handed to the caller's callbacks.
#include "capi/archive_handle.h"
#include "capi/event_callbacks.h"
#include "databin/read/diff.h"
#include "databin/read/extract.h"
#include "databin/read/find.h"
#include "databin/read/needle_search.h"
#include "databin/read/selector_words.h"
#include "databin/read/verify.h"

namespace capi {
namespace {

// The selection that the caller's selector words make, or the failure of the first that names nothing.
std::optional<databin::EntrySelection> selectionOf(databin_archive* archive, const char* const* selectors, size_t count,
                                                   databin_status& status) {
    // The words are copied into std::string, which must not be given null; callers run validWords
    // first.
    std::vector<std::string> words;
    for (size_t i = 0; i < count; ++i) words.emplace_back(selectors[i]);
    const databin::SelectionWords selection = databin::parseSelection(words);
    // `status` is written on this path only. The empty result tells the caller to return it, the
    // words being recorded already.
    if (selection.badWord) {
        status = fail(archive, DATABIN_BAD_SELECTOR,
                      "\"" + *selection.badWord + "\" is no entry number, range, pattern or kind");
        return std::nullopt;
    }
    // No selectors at all means every entry, so a caller passes a count of 0 to take the whole
    // archive.
    return words.empty() ? databin::EntrySelection::all() : selection.selection;
}

// A null array is accepted only with a count of 0. The commands call this before guarded(), so
// arguments refused here return a bare status and leave the thread's earlier last error as it was.
bool validWords(const char* const* words, size_t count) {
    if (words == nullptr) return count == 0;
    for (size_t i = 0; i < count; ++i) {
        if (words[i] == nullptr) return false;
    }
    return true;
}

}  // namespace
}  // namespace capi

extern "C" {

databin_status databin_verify(databin_archive* archive, const databin_callbacks* callbacks, uint64_t* damaged) {
    if (archive == nullptr) return DATABIN_INVALID_ARGUMENT;
    return capi::guarded(archive, [&] {
        // The walk below goes by path, yet the handle must have opened for reading: an update
        // handle has a path but an empty `open`.
        if (!archive->open) return capi::fail(archive, DATABIN_INVALID_ARGUMENT, "the archive is not open for reading");
        // One object serves as both event sink and progress observer, so a stop asked by either
        // callback reaches the walk. What the library call returns is dropped, since outcomeOf
        // judges the call by the events gathered here.
        capi::CallbackEvents events(callbacks);
        (void)databin::verifyArchive(archive->path, events, &events, capi::decodeThreads());
        // Stored before the outcome is worked out, so the caller gets the count together with a
        // status such as DATABIN_DAMAGED_ENTRY.
        if (damaged != nullptr) *damaged = events.summaryCount();
        return capi::outcomeOf(archive, events);
    });
}

databin_status databin_extract(databin_archive* archive, const char* out_dir, const char* const* selectors,
                               size_t selector_count, int name_by_kind, const databin_callbacks* callbacks,
                               uint64_t* written) {
    if (archive == nullptr || out_dir == nullptr || !capi::validWords(selectors, selector_count)) {
        return DATABIN_INVALID_ARGUMENT;
    }
    // Cleared before anything can fail, so a bad selector or a handle not open leaves 0 and not
    // the caller's old value.
    if (written != nullptr) *written = 0;
    return capi::guarded(archive, [&] {
        if (!archive->open) return capi::fail(archive, DATABIN_INVALID_ARGUMENT, "the archive is not open for reading");
        databin_status status = DATABIN_OK;
        const std::optional<databin::EntrySelection> selection =
            capi::selectionOf(archive, selectors, selector_count, status);
        // Nothing has been extracted yet when a selector is refused: the selection is settled
        // before the library is called.
        if (!selection) return status;
        capi::CallbackEvents events(callbacks);
        (void)databin::extractEntries(
            archive->path, out_dir, *selection, events, &events, capi::decodeThreads(),
            name_by_kind != 0 ? databin::ExtractNaming::ByKind : databin::ExtractNaming::AsUnpacked);
        if (written != nullptr) *written = events.summaryCount();
        return capi::outcomeOf(archive, events);
    });
}

databin_status databin_find(databin_archive* archive, const char* const* needles, const size_t* needle_sizes,
                            size_t needle_count, int options, const char* const* selectors, size_t selector_count,
                            const databin_callbacks* callbacks, uint64_t* matched) {
    // At least one needle is required, while selectors may be absent. A needle's length isn't
    // looked at here; the loop below refuses an empty one with words.
    if (archive == nullptr || needles == nullptr || needle_sizes == nullptr || needle_count == 0 ||
        !capi::validWords(needles, needle_count) || !capi::validWords(selectors, selector_count)) {
        return DATABIN_INVALID_ARGUMENT;
    }
    if (matched != nullptr) *matched = 0;
    return capi::guarded(archive, [&] {
        if (!archive->open) return capi::fail(archive, DATABIN_INVALID_ARGUMENT, "the archive is not open for reading");
        databin::FindRequest request;
        request.ignoreCase = (options & DATABIN_FIND_IGNORE_CASE) != 0;
        for (size_t i = 0; i < needle_count; ++i) {
            if (needle_sizes[i] == 0) return capi::fail(archive, DATABIN_INVALID_ARGUMENT, "a needle is empty");
            // Built from pointer and size, so a needle may contain zero bytes and needs no
            // terminator.
            request.needles.emplace_back(needles[i], needle_sizes[i]);
            // The UTF-16 form is added beside the plain one, not in its place: needles A and B
            // become A, A in UTF-16, B, B in UTF-16. back() is the plain needle just added.
            if ((options & DATABIN_FIND_UTF16) != 0)
                request.needles.push_back(databin::utf16leOf(request.needles.back()));
        }
        databin_status status = DATABIN_OK;
        const std::optional<databin::EntrySelection> selection =
            capi::selectionOf(archive, selectors, selector_count, status);
        if (!selection) return status;
        capi::CallbackEvents events(callbacks);
        (void)databin::findInArchive(archive->path, *selection, request, events, &events, capi::decodeThreads());
        // Counts entries, not hits: an entry with five matches adds one. The hits of each entry
        // come with its DATABIN_EVENT_ENTRY_FOUND.
        if (matched != nullptr) *matched = events.summaryCount();
        return capi::outcomeOf(archive, events);
    });
}

databin_status databin_diff(databin_archive* old_archive, databin_archive* new_archive, const char* extract_dir,
                            int force, const databin_callbacks* callbacks, uint64_t* differing) {
    if (old_archive == nullptr || new_archive == nullptr) return DATABIN_INVALID_ARGUMENT;
    if (differing != nullptr) *differing = 0;
    // Errors are cleared and recorded on the old archive alone, even when the new one is at fault,
    // so databin_last_error must be asked about `old_archive`.
    return capi::guarded(old_archive, [&] {
        if (!old_archive->open || !new_archive->open) {
            return capi::fail(old_archive, DATABIN_INVALID_ARGUMENT, "an archive is not open for reading");
        }
        databin::DiffOptions options;
        // Without a directory the option keeps its default; assigning a null pointer to it is
        // avoided.
        if (extract_dir != nullptr) options.extractDir = extract_dir;
        options.force = force != 0;
        capi::CallbackEvents events(callbacks);
        (void)databin::diffArchives(old_archive->path, new_archive->path, options, events, &events,
                                    capi::decodeThreads());
        // The sum of changed, added and removed entries, or 0 when the walk ended before its
        // summary.
        if (differing != nullptr) *differing = events.summaryCount();
        return capi::outcomeOf(old_archive, events);
    });
}

}  // extern "C"
