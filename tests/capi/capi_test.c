/* capi_test ARCHIVE: the C interface as a C program sees it, on a sound sample archive: types,
 * statuses and their words, who owns what, callbacks and cancelling, and reading from several
 * threads at once. Prints one line per failed check and exits 1 when any failed. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "databin.h"

/* Raised by CHECK and read by main at the end, where it decides both the last line and the exit
   status. */
static int failures = 0;

/* Unlike assert, a failed check is counted and the test goes on, and the condition is evaluated
   whatever NDEBUG says, so calls with side effects may stand inside it. The do/while makes the
   macro one statement, usable as the body of a loop or an if without braces. */
#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) {                                                      \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                          \
        }                                                                        \
    } while (0)

/* Entry n's content, read whole into a buffer of its own (the caller frees it). */
static unsigned char* readWhole(databin_archive* archive, uint32_t n, size_t* size) {
    /* A null buffer of capacity 0 asks for the size alone and must succeed, even for an entry that
       has content. */
    CHECK(databin_read_entry(archive, n, NULL, 0, size) == DATABIN_OK);
    /* The extra byte keeps the request above zero for an empty entry, where malloc(0) might return
       NULL. */
    unsigned char* data = malloc(*size + 1);
    CHECK(databin_read_entry(archive, n, data, *size + 1, size) == DATABIN_OK);
    return data;
}

static void checkOpenFailures(void) {
    databin_archive* archive = NULL;
    CHECK(databin_open("no such file.databin", &archive) == DATABIN_CANT_OPEN);
    /* A failed open still hands back a handle: it carries the error text, reports no entries and
       has to be closed like any other. */
    CHECK(archive != NULL);
    CHECK(strcmp(databin_last_error(archive), "Can't open the databin file no such file.databin") == 0);
    CHECK(databin_entry_count(archive) == 0);
    databin_close(archive);
    /* Closing NULL must be harmless, so a caller can close without testing first. */
    databin_close(NULL);
    CHECK(databin_open(NULL, NULL) == DATABIN_INVALID_ARGUMENT);
    CHECK(strcmp(databin_error_message(DATABIN_DAMAGED_ENTRY), "the entry is damaged") == 0);
    CHECK(strcmp(databin_version(), DATABIN_EXPECTED_VERSION) == 0);
}

static void checkEntries(databin_archive* archive) {
    const uint32_t count = databin_entry_count(archive);
    CHECK(count > 10);
    struct databin_entry_info info;
    /* Entries are numbered from 0, so `count` itself is the first number out of range; with 200
       entries the last valid one is 199. */
    CHECK(databin_entry_info(archive, count, &info) == DATABIN_NO_SUCH_ENTRY);
    CHECK(strstr(databin_last_error(archive), "is not in the archive") != NULL);
    CHECK(databin_entry_info(archive, 0, &info) == DATABIN_OK);
    CHECK(strcmp(databin_last_error(archive), "") == 0); /* a call that succeeds forgets the failure */
    /* Kept as a pointer, not a copy, so that the check after the loop can compare addresses. */
    const char* firstName = info.name;
    for (uint32_t n = 0; n < count; ++n) {
        CHECK(databin_entry_info(archive, n, &info) == DATABIN_OK);
        CHECK(info.number == n && info.name != NULL && info.kind != NULL && info.problem == NULL);
        /* The flag must agree with the sizes both ways: set exactly when the stored form is
           smaller than the content. */
        CHECK(info.compressed == (info.stored_size < info.size));
    }
    /* Compares addresses rather than text: the name must still be at the same place after every
       other entry has been looked up, so it is not a buffer that each call rewrites. */
    CHECK(databin_entry_info(archive, 0, &info) == DATABIN_OK && info.name == firstName); /* owned by the handle */

    size_t size = 0;
    unsigned char small[1];
    CHECK(databin_entry_info(archive, 1, &info) == DATABIN_OK && info.size > 1);
    /* One byte cannot hold entry 1, whose size was just checked to be above 1. The refusal must
       still report the full size, so a caller can allocate that much and try again. */
    CHECK(databin_read_entry(archive, 1, small, sizeof small, &size) == DATABIN_BUFFER_TOO_SMALL);
    CHECK(size == info.size);
    unsigned char* whole = readWhole(archive, 1, &size);
    CHECK(size == info.size);
    unsigned char* range = malloc(size);
    size_t got = 0;
    /* Asks for `size` bytes from offset 1, one more than remain, so the read is cut at the end: an
       entry of 100 bytes gives 99. */
    CHECK(databin_read_range(archive, 1, 1, range, size, &got) == DATABIN_OK);
    CHECK(got == size - 1 && memcmp(range, whole + 1, got) == 0);
    /* An offset past the end is not an error; it succeeds with 0 bytes. */
    CHECK(databin_read_range(archive, 1, size + 5, range, 4, &got) == DATABIN_OK && got == 0);
    free(range);
    free(whole);
}

/* State of one walk, passed to onEntry as its user pointer. `seen` counts the callbacks, `last` is
   the latest entry number, and `stopAfter` is the count at which to cancel, with 0 for a walk that
   runs to its end. `mismatches` collects wrong order and differing content for the caller to
   check. */
struct Walk {
    databin_archive* archive;
    uint32_t seen;
    uint32_t last;
    uint32_t stopAfter;
    int mismatches;
};

static int onEntry(void* user, const struct databin_entry_info* info, const void* data, size_t size) {
    struct Walk* walk = user;
    /* The first callback has no predecessor. Without the `seen > 0` guard, entry 0 would count as
       out of order against the initial `last` of 0. */
    if (walk->seen > 0 && info->number <= walk->last) ++walk->mismatches; /* entry order */
    size_t readSize = 0;
    unsigned char* read = readWhole(walk->archive, info->number, &readSize); /* a call from inside a callback */
    if (readSize != size || memcmp(read, data, size) != 0) ++walk->mismatches;
    free(read);
    walk->last = info->number;
    /* A nonzero return stops the walk. `seen` is raised before the comparison, so with stopAfter 2
       the first callback returns 0 and the second returns 1, while a stopAfter of 0 is not matched
       by the first or later counts. */
    return ++walk->seen == walk->stopAfter;
}

static int stopAtOnce(void* user, const databin_progress* progress) {
    (void)user;
    /* Lets the walk go on until at least one entry is reported done, then asks for it to stop. */
    return progress->entries_done >= 1;
}

static void checkWalks(databin_archive* archive) {
    struct Walk all = {archive, 0, 0, 0, 0};
    CHECK(databin_read_selected(archive, NULL, 0, onEntry, &all, NULL, NULL) == DATABIN_OK);
    CHECK(all.seen == databin_entry_count(archive) && all.mismatches == 0);

    /* Two selectors add up: 3-5 alone accounts for the three entries expected at least. Since
       onEntry demands rising numbers, an entry that both selectors match may be delivered only
       once. */
    const char* range[] = {"3-5", "kind:model"};
    struct Walk some = {archive, 0, 0, 0, 0};
    CHECK(databin_read_selected(archive, range, 2, onEntry, &some, NULL, NULL) == DATABIN_OK);
    CHECK(some.seen >= 3 && some.seen < all.seen && some.mismatches == 0);

    struct Walk cancelled = {archive, 0, 0, 2, 0};
    CHECK(databin_read_selected(archive, NULL, 0, onEntry, &cancelled, NULL, NULL) == DATABIN_CANCELLED);
    /* Exactly 2, so no further callback may arrive after the one that asked to stop. */
    CHECK(cancelled.seen == 2);
    /* With stopAfter 0 the entry callback does not stop this walk, so the cancelled status can
       only come from the progress callback. */
    struct Walk byProgress = {archive, 0, 0, 0, 0};
    CHECK(databin_read_selected(archive, NULL, 0, onEntry, &byProgress, stopAtOnce, NULL) == DATABIN_CANCELLED);
    CHECK(byProgress.seen < all.seen);

    /* A reversed range is refused as a malformed selector instead of being taken as an empty
       selection. */
    const char* bad[] = {"5-3"};
    CHECK(databin_read_selected(archive, bad, 1, onEntry, &some, NULL, NULL) == DATABIN_BAD_SELECTOR);
    CHECK(strcmp(databin_last_error(archive), "\"5-3\" is no entry number, range, pattern or kind") == 0);
}

/* What the events of a long call told, and when to stop it. */
struct Events {
    /* `failures` counts events of the kinds onEvent has no case for; it is separate from the
       global counter of the same name. */
    int written, found, faults, summaries, failures;
    int stopAtWritten; /* nonzero: stop at the first file written */
    uint32_t lastWritten;
    uint64_t lastOffset;
    /* Copies rather than pointers, because the checks read them after the call that sent the
       events has returned. */
    char lastPath[4096], summary[256];
};

static int onEvent(void* user, const databin_event* event) {
    struct Events* seen = user;
    switch (event->kind) {
        case DATABIN_EVENT_ENTRY_WRITTEN:
            ++seen->written;
            snprintf(seen->lastPath, sizeof seen->lastPath, "%s", event->path);
            seen->lastWritten = event->entry;
            break;
        case DATABIN_EVENT_ENTRY_FOUND:
            ++seen->found;
            seen->lastOffset = event->offset;
            break;
        case DATABIN_EVENT_ENTRY_FAULT:
            ++seen->faults;
            break;
        case DATABIN_EVENT_SUMMARY:
            ++seen->summaries;
            snprintf(seen->summary, sizeof seen->summary, "%s", event->line);
            break;
        default:
            ++seen->failures;
            break;
    }
    /* Only a written entry can stop the call, and only when stopAtWritten is set; the other events
       let it go on. */
    return seen->stopAtWritten && event->kind == DATABIN_EVENT_ENTRY_WRITTEN;
}

/* The file at `path` holds exactly `size` bytes equal to `data`. */
static int fileHolds(const char* path, const unsigned char* data, size_t size) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return 0;
    /* One byte more than expected is requested so that a longer file shows: with a size of 6, a
       file of 7 bytes or more reads 7 and fails the comparison of lengths. */
    unsigned char* read = malloc(size + 1);
    const size_t got = fread(read, 1, size + 1, file);
    fclose(file);
    const int same = got == size && memcmp(read, data, size) == 0;
    free(read);
    return same;
}

/* Verify, extract and find over the handle, their events and what they wrote. */
static void checkCommands(databin_archive* archive, const char* path) {
    struct Events seen = {0};
    const databin_callbacks callbacks = {onEvent, &seen, NULL, NULL};
    /* Starts at a value other than the expected 0, so the check proves that the call stored its
       result. */
    uint64_t count = 99;
    CHECK(databin_verify(archive, &callbacks, &count) == DATABIN_OK && count == 0);
    /* The sample must hold 200 entries. The 32 characters compared are the whole literal, which
       leaves the rest of the summary line free to vary. */
    CHECK(seen.summaries == 1 && seen.faults == 0 &&
          strncmp(seen.summary, "Checked 200 entries: 0 damaged, ", 32) == 0);
    CHECK(databin_verify(archive, NULL, NULL) == DATABIN_OK);

    char outDir[4096];
    snprintf(outDir, sizeof outDir, "%s.extracted", path);
    const char* picked[] = {"3-5"};
    /* `callbacks` keeps pointing at this same struct, so clearing it is enough to start the next
       command with fresh counts. */
    memset(&seen, 0, sizeof seen);
    CHECK(databin_extract(archive, outDir, picked, 1, 0, &callbacks, &count) == DATABIN_OK);
    CHECK(count == 3 && seen.written == 3 && seen.lastWritten == 5 && seen.failures == 0);
    size_t size = 0;
    unsigned char* content = readWhole(archive, 5, &size);
    CHECK(fileHolds(seen.lastPath, content, size));
    free(content);
    memset(&seen, 0, sizeof seen);
    /* Has to follow the memset, which would clear it again. */
    seen.stopAtWritten = 1;
    CHECK(databin_extract(archive, outDir, NULL, 0, 1, &callbacks, &count) == DATABIN_CANCELLED);
    CHECK(seen.written >= 1 && count < databin_entry_count(archive)); /* entries under way still end */
    /* A well-formed pattern that matches nothing is a success with a count of 0, in contrast to
       the malformed "9-2" below. */
    const char* none[] = {"*.nothing"};
    CHECK(databin_extract(archive, outDir, none, 1, 0, NULL, &count) == DATABIN_OK && count == 0);
    const char* bad[] = {"9-2"};
    CHECK(databin_extract(archive, outDir, bad, 1, 0, NULL, &count) == DATABIN_BAD_SELECTOR);

    content = readWhole(archive, 3, &size);
    const char* needle[] = {(const char*)content};
    /* The needle is the start of entry 3 itself, at most 8 bytes, so the search restricted to that
       entry must report offset 0. */
    const size_t needleSize[] = {size < 8 ? size : 8};
    const char* third[] = {"3"};
    memset(&seen, 0, sizeof seen);
    CHECK(databin_find(archive, needle, needleSize, 1, 0, third, 1, &callbacks, &count) == DATABIN_OK);
    CHECK(count == 1 && seen.found == 1 && seen.lastOffset == 0 && seen.summaries == 1);
    /* No selectors here, so the whole archive is searched with looser matching. Other entries may
       match as well, which is why only a lower bound is checked. */
    CHECK(databin_find(archive, needle, needleSize, 1, DATABIN_FIND_IGNORE_CASE | DATABIN_FIND_UTF16, NULL, 0, NULL,
                       &count) == DATABIN_OK &&
          count >= 1);
    free(content);
    /* A second handle on the same file: comparing the archive with itself must find all 200
       entries unchanged. */
    databin_archive* same = NULL;
    CHECK(databin_open(path, &same) == DATABIN_OK);
    memset(&seen, 0, sizeof seen);
    CHECK(databin_diff(archive, same, NULL, 0, &callbacks, &count) == DATABIN_OK);
    CHECK(count == 0 && seen.summaries == 1 &&
          strcmp(seen.summary, "Changed 0, added 0, removed 0, unchanged 200.") == 0);
    databin_close(same);
    /* A needle of length 0 is an invalid argument, not a search that matches everywhere. */
    const size_t empty[] = {0};
    CHECK(databin_find(archive, needle, empty, 1, 0, NULL, 0, NULL, &count) == DATABIN_INVALID_ARGUMENT);
}

/* Copies the file at `from` to `to`. */
static void copyFile(const char* from, const char* to) {
    FILE* in = fopen(from, "rb");
    FILE* out = fopen(to, "wb");
    CHECK(in != NULL && out != NULL);
    if (in == NULL || out == NULL) return;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) CHECK(fwrite(buffer, 1, got, out) == got);
    fclose(in);
    fclose(out);
}

static int countEvent(void* user, const databin_event* event) {
    int* replaced = user;
    /* Counts only replacements and returns 0 each time, so it does not stop the call it watches. */
    if (event->kind == DATABIN_EVENT_ENTRY_REPLACED) ++*replaced;
    return 0;
}

/* The writing calls on a copy of the archive: replace, put a folder back, compact. */
static void checkUpdates(const char* path) {
    /* The copy and the folder take their names from `path` and land beside it. Only the copy is
       opened for update, so the sample archive keeps its content. */
    char copy[4096], mod[4096], edited[4096];
    snprintf(copy, sizeof copy, "%s.updated.databin", path);
    snprintf(mod, sizeof mod, "%s.mod", path);
    copyFile(path, copy);

    databin_archive* reading = NULL;
    CHECK(databin_open(copy, &reading) == DATABIN_OK);
    CHECK(databin_replace(reading, 5, "x", 1, NULL) == DATABIN_INVALID_ARGUMENT); /* open for reading */
    struct Events seen = {0};
    const databin_callbacks callbacks = {onEvent, &seen, NULL, NULL};
    const char* picked[] = {"3-4"};
    CHECK(databin_extract(reading, mod, picked, 1, 0, &callbacks, NULL) == DATABIN_OK && seen.written == 2);
    snprintf(edited, sizeof edited, "%s", seen.lastPath); /* entry 4's file */
    databin_close(reading);
    /* Overwrites one of the two extracted files. Entry 3's file stays as extracted, which sets up
       the one replaced and one unchanged that the import must count. */
    FILE* file = fopen(edited, "wb");
    CHECK(file != NULL && fputs("edited", file) >= 0 && fclose(file) == 0);

    databin_archive* archive = NULL;
    CHECK(databin_open_update(copy, &archive) == DATABIN_OK && databin_entry_count(archive) == 200);
    size_t size = 0;
    /* A handle opened for update does not read entries, not even when only the size is asked for. */
    CHECK(databin_read_entry(archive, 0, NULL, 0, &size) == DATABIN_INVALID_ARGUMENT);
    /* Entry 5 is outside the extracted 3-4, so the folder import leaves this edit alone and both
       changes can be checked at the end. */
    CHECK(databin_replace(archive, 5, "new bytes", 9, NULL) == DATABIN_OK);
    CHECK(databin_replace(archive, 999, "x", 1, NULL) == DATABIN_NO_SUCH_ENTRY);
    CHECK(strcmp(databin_last_error(archive), "destFileId 999 is too big.") == 0);

    int replaced = 0;
    const databin_callbacks counting = {countEvent, &replaced, NULL, NULL};
    const databin_import_options dryRun = {1, NULL, 0};
    databin_import_counts counts;
    CHECK(databin_import_dir(archive, mod, &dryRun, &counting, &counts) == DATABIN_OK);
    CHECK(counts.replaced == 1 && counts.unchanged == 1 && counts.skipped == 0 && replaced == 1);
    /* Counting one replacement again shows that the dry run before it wrote nothing; otherwise
       entry 4 would now be unchanged. */
    CHECK(databin_import_dir(archive, mod, NULL, NULL, &counts) == DATABIN_OK && counts.replaced == 1);

    uint64_t reclaimed = 0, wouldReclaim = 0;
    /* The dry run has to come first, while the space left by the replacements is still there to be
       measured; the real run must then reclaim exactly that amount. */
    CHECK(databin_compact(archive, 0, 1, NULL, &wouldReclaim) == DATABIN_OK && wouldReclaim > 0);
    CHECK(databin_compact(archive, 0, 0, NULL, &reclaimed) == DATABIN_OK && reclaimed == wouldReclaim);
    databin_close(archive);

    /* Opens the file afresh, so the contents checked are those on disk after the compaction and
       not the state of the update handle. */
    CHECK(databin_open(copy, &reading) == DATABIN_OK);
    unsigned char* content = readWhole(reading, 5, &size);
    CHECK(size == 9 && memcmp(content, "new bytes", 9) == 0);
    free(content);
    content = readWhole(reading, 4, &size);
    CHECK(size == 6 && memcmp(content, "edited", 6) == 0);
    free(content);
    CHECK(databin_verify(reading, NULL, NULL) == DATABIN_OK);
    databin_close(reading);
}

/* Reads every entry and walks them all, beside other threads doing the same on one handle. */
static void* readEverything(void* user) {
    databin_archive* archive = user;
    for (uint32_t n = 0; n < databin_entry_count(archive); ++n) {
        size_t size = 0;
        free(readWhole(archive, n, &size));
        struct databin_entry_info info;
        /* `info` and `size` are local to the thread; only the handle is shared. */
        CHECK(databin_entry_info(archive, n, &info) == DATABIN_OK && info.size == size);
    }
    struct Walk walk = {archive, 0, 0, 0, 0};
    CHECK(databin_read_selected(archive, NULL, 0, onEntry, &walk, NULL, NULL) == DATABIN_OK && walk.mismatches == 0);
    return NULL;
}

static void checkThreads(const char* path) {
    databin_archive* archive = NULL;
    CHECK(databin_open(path, &archive) == DATABIN_OK);
    pthread_t threads[4];
    for (int t = 0; t < 4; ++t) CHECK(pthread_create(&threads[t], NULL, readEverything, archive) == 0);
    /* Every thread must have finished before the close below, since they all use this one handle. */
    for (int t = 0; t < 4; ++t) pthread_join(threads[t], NULL);
    databin_close(archive);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: capi_test ARCHIVE\n");
        return 2;
    }
    checkOpenFailures();
    databin_archive* archive = NULL;
    CHECK(databin_open(argv[1], &archive) == DATABIN_OK);
    checkEntries(archive);
    checkWalks(archive);
    checkCommands(archive, argv[1]);
    databin_close(archive);
    checkThreads(argv[1]);
    checkUpdates(argv[1]);
    /* When nothing failed, the format has no conversion and the extra argument is ignored, as C
       allows. */
    printf(failures == 0 ? "capi_test: all checks passed\n" : "capi_test: %d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
