/* databin.h: the library's C interface, for programs and scripts that read a databin archive.
 *
 * Every call returns a databin_status (or a plain value where nothing can fail), never throws and
 * never prints. A failure's words, the same the console tool prints after "ERROR!! ", come from
 * databin_last_error() on the handle, or databin_error_message() for the status alone.
 *
 * Threads: the library keeps no global state. Calls on one handle may come from several threads
 * at once (two threads reading entries of one archive, or one reading while another walks), all
 * but databin_close(), which must come last, once no other call on the handle runs. Callbacks are
 * called on the thread that made the call, never on a worker.
 *
 * Strings are 8-bit and NUL-terminated: paths go to the file system unchanged (UTF-8 on Windows),
 * names and kinds are the archive's bytes as the console prints them.
 *
 * Writing calls (replacing entries, putting a folder back, compacting) and the walks that write
 * files (extracting, finding, comparing) are to come with the same shape: a status, the handle's
 * words, and the progress callback below; DATABIN_UPDATE_FAILED is kept for them.
 */
#ifndef DATABIN_H
#define DATABIN_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(DATABIN_BUILDING_LIBRARY)
#define DATABIN_API __declspec(dllexport)
#elif defined(DATABIN_BUILDING_LIBRARY)
#define DATABIN_API __attribute__((visibility("default")))
#else
#define DATABIN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum databin_status {
    DATABIN_OK = 0,
    DATABIN_CANCELLED = 1,         /* a callback asked to stop: nothing after it was handed over */
    DATABIN_CANT_OPEN = 2,         /* nothing readable at the path, or not a regular file */
    DATABIN_NOT_AN_ARCHIVE = 3,    /* too short for a header, or its offset table runs past its end */
    DATABIN_ARCHIVE_LOCKED = 4,    /* an update held it for all of the wait */
    DATABIN_UNSETTLED = 5,         /* an unfinished update of it could not be rolled back */
    DATABIN_DAMAGED_ENTRY = 6,     /* the entry's record or content is damaged */
    DATABIN_NO_SUCH_ENTRY = 7,     /* the entry number is not below databin_entry_count() */
    DATABIN_BAD_SELECTOR = 8,      /* a selector word names nothing */
    DATABIN_BUFFER_TOO_SMALL = 9,  /* the caller's buffer cannot take the content: see its size */
    DATABIN_INVALID_ARGUMENT = 10, /* a null pointer where one is needed, a range past the end */
    DATABIN_NO_MEMORY = 11,
    DATABIN_UPDATE_FAILED = 12,  /* kept for the writing calls */
    DATABIN_INTERNAL_ERROR = 13, /* a fault in the library itself */
    DATABIN_WRITE_FAILED = 14    /* a file or folder could not be written: the event says which */
} databin_status;

/* The library's version, "MAJOR.MINOR.PATCH", as `databin --version` prints it. */
DATABIN_API const char* databin_version(void);

/* The status in a few fixed words ("the entry is damaged"); never null, static storage. */
DATABIN_API const char* databin_error_message(databin_status status);

typedef struct databin_archive databin_archive;

/* Opens the archive at `path` for reading, as the console's reading commands do: held shared so
 * that no update begins while it is open, after waiting for an update that has it (as long as
 * the tool waits), and after rolling back an update of it that was cut short. Its index is read; entry contents are
 * read on demand.
 *
 * `*archive` receives a handle even when opening fails (null only when memory ran out), so that
 * databin_last_error() can tell why; close it either way. Returns DATABIN_OK, DATABIN_CANT_OPEN,
 * DATABIN_NOT_AN_ARCHIVE, DATABIN_ARCHIVE_LOCKED, DATABIN_UNSETTLED or DATABIN_NO_MEMORY.
 * Nothing is printed. */
DATABIN_API databin_status databin_open(const char* path, databin_archive** archive);

/* Releases the handle and lets updates of the archive begin. Null is allowed. */
DATABIN_API void databin_close(databin_archive* archive);

/* The words of the last failing call on `archive` made by this thread, as the console prints them
 * after "ERROR!! " (without its line end), or "" when none failed. Valid until this thread's next
 * call on the handle. */
DATABIN_API const char* databin_last_error(databin_archive* archive);

/* The number of entries of an open archive (0 for a handle that failed to open). */
DATABIN_API uint32_t databin_entry_count(const databin_archive* archive);

/* One entry's facts, as `databin ngpcList` shows them. Named `struct databin_entry_info`, as
 * `struct stat` beside stat(): the call that fills it has its name. */
struct databin_entry_info {
    uint32_t number;
    const char* name;     /* the unpack's output name, without its folder ("00018.dat") */
    const char* kind;     /* what its first bytes make it: "model", "companion", "dds", "tag:ABCD", "data" */
    uint32_t size;        /* content bytes, as the record says */
    uint32_t stored_size; /* bytes it takes in the archive */
    int compressed;       /* nonzero: stored as a zlib stream */
    uint64_t offset;      /* where its stored bytes lie in the archive */
    const char* problem;  /* null, or what is wrong, one "Entry N: ..." line per problem */
};

/* Fills `info` with entry `number`'s facts. The first call reads the first bytes of every entry
 * (on every core), later ones nothing. The strings belong to the handle and live until it is
 * closed. `problem` tells what the record and the first bytes show; reading the entry whole may
 * find more (see databin_read_entry). */
DATABIN_API databin_status databin_entry_info(databin_archive* archive, uint32_t number,
                                              struct databin_entry_info* info);

/* Reads entry `number`'s content (inflated when stored compressed) into `buffer`.
 * `*size` receives the content's length. With a null `buffer` or a `capacity` below the record's
 * size, nothing is read: `*size` gets the record's size and the result is DATABIN_BUFFER_TOO_SMALL
 * (DATABIN_OK for a null buffer, the size query). A damaged entry gives DATABIN_DAMAGED_ENTRY,
 * with the bytes that could be read in the buffer and their count in `*size`. */
DATABIN_API databin_status databin_read_entry(databin_archive* archive, uint32_t number, void* buffer, size_t capacity,
                                              size_t* size);

/* Reads `length` content bytes of entry `number` from `offset` on into `buffer`; `*size` receives
 * how many there were (fewer at the content's end). The entry is decoded from its start each
 * time, in bounded memory, so reading a large entry in order piece by piece is linear only when
 * the pieces are large. DATABIN_DAMAGED_ENTRY when the entry is damaged, with what could be read. */
DATABIN_API databin_status databin_read_range(databin_archive* archive, uint32_t number, uint64_t offset, void* buffer,
                                              size_t length, size_t* size);

/* How far a walk has got. */
typedef struct databin_progress {
    uint64_t entries_done;
    uint64_t entry_count; /* the planned entries: those selected by number, or all when patterns select */
    uint64_t stored_done; /* stored bytes of the planned entries passed so far */
    uint64_t stored_total;
    uint64_t content_bytes; /* content bytes handed over so far */
} databin_progress;

/* Called with each selected entry, whole, in entry order; `data` lives during the call only.
 * `info->problem` tells all that reading found. Return 0 to go on, nonzero to stop. */
typedef int (*databin_entry_callback)(void* user, const struct databin_entry_info* info, const void* data, size_t size);
/* Called after each planned entry. Return 0 to go on, nonzero to stop. */
typedef int (*databin_progress_callback)(void* user, const databin_progress* progress);

/* Reads the entries that the selector words pick (none: every entry), as `databin ngpcExtract`
 * takes them: "18", "10-20", "kind:dds", "kind:tag:*", "*.TMC". Entries are read and decoded
 * ahead on every core while `on_entry` gets them one at a time, in entry order, on the calling
 * thread; memory in flight stays within a budget of a few entries. `on_progress` may be null.
 * Returns DATABIN_OK, DATABIN_CANCELLED when a callback stopped it, or DATABIN_BAD_SELECTOR
 * (before anything is read). A damaged entry does not stop the walk. */
DATABIN_API databin_status databin_read_selected(databin_archive* archive, const char* const* selectors,
                                                 size_t selector_count, databin_entry_callback on_entry,
                                                 void* entry_user, databin_progress_callback on_progress,
                                                 void* progress_user);

/* What an event tells. */
typedef enum databin_event_kind {
    DATABIN_EVENT_ENTRY_FAULT = 1,     /* entry `entry` is damaged; `problem` says how */
    DATABIN_EVENT_ENTRY_WRITTEN = 2,   /* entry `entry` was written to the file `path` */
    DATABIN_EVENT_ENTRY_FOUND = 3,     /* entry `entry` holds a needle `count` times, the first at `offset` */
    DATABIN_EVENT_FAILURE = 4,         /* something could not be done: a file not written, the archive not read */
    DATABIN_EVENT_NOTE = 5,            /* anything else the console prints, such as a rolled-back update */
    DATABIN_EVENT_SUMMARY = 6,         /* the closing count, as the console's last line gives it */
    DATABIN_EVENT_ENTRY_DIFFERS = 7,   /* entry `entry` differs between two archives: `change`, `name`, sizes */
    DATABIN_EVENT_ENTRY_REPLACED = 8,  /* the folder's file `name` replaced entry `entry` (or would, in a dry run) */
    DATABIN_EVENT_ENTRY_UNCHANGED = 9, /* the folder's file `name` holds entry `entry`'s content already */
    DATABIN_EVENT_FILE_SKIPPED = 10    /* the folder's file `name` is left alone; `line` says why */
} databin_event_kind;

/* One event of a long call, as the console would print it and as facts. Its strings live during
 * the callback only. */
typedef struct databin_event {
    databin_event_kind kind;
    uint32_t entry;      /* the entry it is about, or UINT32_MAX */
    const char* line;    /* the console's line for it, without its line end; "" when it prints none */
    const char* problem; /* ENTRY_FAULT: what is wrong, as the line says it after "Entry N: "; else null */
    const char* path;    /* ENTRY_WRITTEN: the file written; else null */
    uint64_t count;      /* ENTRY_FOUND: the matches in the entry */
    uint64_t offset;     /* ENTRY_FOUND: the first match's offset in the content */
    const char* change;  /* ENTRY_DIFFERS: "changed", "added" or "removed"; else null */
    const char* name;    /* ENTRY_DIFFERS: the unpack's name of the entry; ENTRY_REPLACED, ENTRY_UNCHANGED,
                            FILE_SKIPPED: the folder's file; else null */
    uint64_t old_size;   /* ENTRY_DIFFERS: its size in the old archive (0 when added) */
    uint64_t new_size;   /* ENTRY_DIFFERS: its size in the new archive (0 when removed);
                            ENTRY_REPLACED, ENTRY_UNCHANGED: the file's size */
} databin_event;

/* Called with each event, in order, on the calling thread. Return 0 to go on, nonzero to stop:
 * the call then ends after the entries already under way, whose events still come. */
typedef int (*databin_event_callback)(void* user, const databin_event* event);

/* The callbacks of a long call; any of them may be null, and so may the pointer to them. */
typedef struct databin_callbacks {
    databin_event_callback on_event;
    void* event_user;
    databin_progress_callback on_progress;
    void* progress_user;
} databin_callbacks;

/* The long calls below read the archive on every core, as the commands do, and hand every event to
 * `callbacks->on_event` on the calling thread. They return DATABIN_OK when all went well;
 * DATABIN_DAMAGED_ENTRY when an entry is damaged (the call still did what it could, as the command
 * does); DATABIN_CANCELLED when a callback stopped it; DATABIN_BAD_SELECTOR before anything is
 * done; or, when something could not be done, the status of the first failure (its words in
 * databin_last_error()). The archive is read through its path again, with the same sharing as the
 * handle: an update cannot begin meanwhile. */

/* Decodes every entry, as `databin ngpcVerify`, writing nothing. `*damaged` (may be null)
 * receives the number of damaged entries. */
DATABIN_API databin_status databin_verify(databin_archive* archive, const databin_callbacks* callbacks,
                                          uint64_t* damaged);

/* Writes the entries that the selector words pick (none: every entry) into the folder `out_dir`
 * (made with its parents when missing), under the unpack's names, as `databin ngpcExtract`;
 * with `name_by_kind`, an entry of a kind with an extension is named NNNN.EXT. Each file written
 * gives an ENTRY_WRITTEN event; a file that could not be written or closed gives a FAILURE event
 * naming its entry. `*written` (may be null) receives the files written. Selectors that pick no
 * entry write nothing and create no folder: DATABIN_OK with no file written. */
DATABIN_API databin_status databin_extract(databin_archive* archive, const char* out_dir, const char* const* selectors,
                                           size_t selector_count, int name_by_kind, const databin_callbacks* callbacks,
                                           uint64_t* written);

/* Options of databin_find. */
#define DATABIN_FIND_IGNORE_CASE 1 /* ASCII letters match either case */
#define DATABIN_FIND_UTF16 2       /* also search the UTF-16LE form of each needle */

/* Searches the decoded content of the entries that the selector words pick (none: every entry)
 * for any of the needles (bytes: `needles[i]` of `needle_sizes[i]` bytes, none empty), as
 * `databin ngpcFind`. Each entry that holds one gives an ENTRY_FOUND event, in entry order.
 * `*matched` (may be null) receives the entries found. */
DATABIN_API databin_status databin_find(databin_archive* archive, const char* const* needles,
                                        const size_t* needle_sizes, size_t needle_count, int options,
                                        const char* const* selectors, size_t selector_count,
                                        const databin_callbacks* callbacks, uint64_t* matched);

/* Compares the archives of two handles entry by entry, as `databin ngpcDiff OLD NEW`: each entry
 * changed, added or removed gives an ENTRY_DIFFERS event, in entry order; a damaged entry of
 * either gives an ENTRY_FAULT event. With `extract_dir` (may be null), the changed and added
 * entries are written into it as a mod folder, as `--extract`; a folder that holds files already
 * is refused unless `force`. `*differing` (may be null) receives the entries that differ. A
 * failure's words go to databin_last_error(old_archive). */
DATABIN_API databin_status databin_diff(databin_archive* old_archive, databin_archive* new_archive,
                                        const char* extract_dir, int force, const databin_callbacks* callbacks,
                                        uint64_t* differing);

/* Opens the archive at `path` for the writing calls below. Each of them takes the archive's lock
 * and journal for its own update, as the commands do, so between them the archive is not held and
 * others may read it; an update cut short is rolled back by the next call, as by the next command.
 * Opening checks that the archive can be opened for writing, and reads its index. On such a handle
 * databin_entry_count() works; the reading calls give DATABIN_INVALID_ARGUMENT (open the archive
 * for reading to read it). Fails as databin_open does, or with DATABIN_CANT_OPEN when the archive
 * cannot be written. */
DATABIN_API databin_status databin_open_update(const char* path, databin_archive** archive);

/* Makes the `size` bytes at `data` the content of entry `number`, as `databin ngpcImport` does with
 * a file: compressed (or stored when that is no shorter), over the entry's old bytes when they end
 * the archive, else appended, through the crash-safe update path. On any failure the archive reads
 * as before. DATABIN_NO_SUCH_ENTRY for a number past the last entry. A progress callback that
 * returns nonzero before the records are written cancels the update. */
DATABIN_API databin_status databin_replace(databin_archive* archive, uint32_t number, const void* data, size_t size,
                                           const databin_callbacks* callbacks);

/* How databin_import_dir puts a folder back. */
typedef struct databin_import_options {
    int dry_run;            /* nonzero: only tell what would be replaced */
    const char* backup_dir; /* null, or the folder that receives the replaced entries first */
    int force;              /* nonzero: replace entries whose files name them otherwise */
} databin_import_options;

/* What a folder import did. */
typedef struct databin_import_counts {
    uint64_t replaced;
    uint64_t unchanged;
    uint64_t skipped;
} databin_import_counts;

/* Puts every edited file of the folder `dir` (named as the unpack names entries) back into the
 * archive in one update, as `databin ngpcImportDir`: ENTRY_REPLACED, ENTRY_UNCHANGED and
 * FILE_SKIPPED events tell of each file. `options` and `counts` may be null. */
DATABIN_API databin_status databin_import_dir(databin_archive* archive, const char* dir,
                                              const databin_import_options* options, const databin_callbacks* callbacks,
                                              databin_import_counts* counts);

/* Rewrites the archive without the bytes no entry uses, as `databin ngpcCompact` (refusing an
 * archive of no entries, or one that would lose more than half, unless `force`). `*reclaimed` (may
 * be null) receives the bytes taken away, or that would be with `dry_run`. */
DATABIN_API databin_status databin_compact(databin_archive* archive, int force, int dry_run,
                                           const databin_callbacks* callbacks, uint64_t* reclaimed);

#ifdef __cplusplus
}
#endif

#endif /* DATABIN_H */
