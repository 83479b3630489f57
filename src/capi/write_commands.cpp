// The writing commands over an update handle: replacing an entry, putting a folder back and
// compacting, each on the library's one update path with its lock and journal, as the console
// runs them, their events and progress handed to the caller's callbacks.
#include <new>

#include "capi/archive_handle.h"
#include "capi/event_callbacks.h"
#include "databin/store/archive_update.h"
#include "databin/write/compact.h"
#include "databin/write/import.h"
#include "databin/write/import_dir.h"
#include "databin/write/open_failure_report.h"

namespace capi {
namespace {

// Checks that the archive at `path` opens for an update (rolling back one cut short), as a
// writing command would, and notes its entry count; the archive is not kept open.
databin_status openForUpdateInto(databin_archive* archive, const std::string& path) {
    CallbackEvents events(nullptr, DATABIN_CANT_OPEN);
    databin::Opening opening = databin::openForUpdate(path, events);
    if (!opening) {
        (void)databin::reportOpenFailure(databin::WritingCommand::ImportDir, opening.failure(), path, events);
        if (!events.failure()) return fail(archive, DATABIN_CANT_OPEN, "Can't open the databin file " + path);
        return outcomeOf(archive, events);
    }
    archive->entryCount = static_cast<std::uint32_t>(opening->dataBin.entries.size());
    return DATABIN_OK;
}

// The check shared by the writing calls: a handle made for updates.
bool updatable(databin_archive* archive, databin_status& status) {
    if (archive->forUpdate) return true;
    status = fail(archive, DATABIN_INVALID_ARGUMENT, "the archive is not open for updates (databin_open_update)");
    return false;
}

}  // namespace
}  // namespace capi

extern "C" {

databin_status databin_open_update(const char* path, databin_archive** archive) {
    if (archive == nullptr) return DATABIN_INVALID_ARGUMENT;
    *archive = new (std::nothrow) databin_archive;
    if (*archive == nullptr) return DATABIN_NO_MEMORY;
    databin_archive* handle = *archive;
    handle->forUpdate = true;
    return capi::guarded(handle, [&] {
        if (path == nullptr) return capi::fail(handle, DATABIN_INVALID_ARGUMENT, "no path given");
        handle->path = path;
        return capi::openForUpdateInto(handle, path);
    });
}

databin_status databin_replace(databin_archive* archive, uint32_t number, const void* data, size_t size,
                               const databin_callbacks* callbacks) {
    if (archive == nullptr || (data == nullptr && size != 0)) return DATABIN_INVALID_ARGUMENT;
    return capi::guarded(archive, [&] {
        databin_status status = DATABIN_OK;
        if (!capi::updatable(archive, status)) return status;
        capi::CallbackEvents events(callbacks, DATABIN_UPDATE_FAILED);
        const databin::ByteView content(static_cast<const std::uint8_t*>(data), size);
        (void)databin::replaceEntry(archive->path, number, content, events, &events);
        return capi::outcomeOf(archive, events);
    });
}

databin_status databin_import_dir(databin_archive* archive, const char* dir, const databin_import_options* options,
                                  const databin_callbacks* callbacks, databin_import_counts* counts) {
    if (archive == nullptr || dir == nullptr) return DATABIN_INVALID_ARGUMENT;
    if (counts != nullptr) *counts = {};
    return capi::guarded(archive, [&] {
        databin_status status = DATABIN_OK;
        if (!capi::updatable(archive, status)) return status;
        capi::CallbackEvents events(callbacks, DATABIN_UPDATE_FAILED);
        databin::ImportDirOptions given;
        given.threadCount = capi::decodeThreads();
        given.progress = &events;
        if (options != nullptr) {
            given.dryRun = options->dry_run != 0;
            given.force = options->force != 0;
            if (options->backup_dir != nullptr) given.backupDir = options->backup_dir;
        }
        (void)databin::importDir(dir, archive->path, events, given);
        if (counts != nullptr) *counts = events.importCounts();
        return capi::outcomeOf(archive, events);
    });
}

databin_status databin_compact(databin_archive* archive, int force, int dry_run, const databin_callbacks* callbacks,
                               uint64_t* reclaimed) {
    if (archive == nullptr) return DATABIN_INVALID_ARGUMENT;
    if (reclaimed != nullptr) *reclaimed = 0;
    return capi::guarded(archive, [&] {
        databin_status status = DATABIN_OK;
        if (!capi::updatable(archive, status)) return status;
        capi::CallbackEvents events(callbacks, DATABIN_UPDATE_FAILED);
        databin::CompactOptions options;
        options.force = force != 0;
        options.dryRun = dry_run != 0;
        options.progress = &events;
        (void)databin::compactArchive(archive->path, events, options);
        if (reclaimed != nullptr) *reclaimed = events.summaryCount();
        return capi::outcomeOf(archive, events);
    });
}

}  // extern "C"
