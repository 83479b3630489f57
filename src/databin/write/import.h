// The import: one entry of an archive replaced, in place on disk, by a new file.
#pragma once

#include <cstdint>
#include <string>

#include "databin/base/progress.h"
#include "databin/format/byte_order.h"
#include "databin/format/index.h"

namespace databin {

// Opens `archivePath` for an update (openForUpdate) into the empty `dataBin`, compresses
// `newFilePath` and makes it the content of entry `destFileId` on the archive's update path
// (archive_update.h): over the entry's old bytes when they end the archive, else appended.
// Reports every outcome to `events`: an error, or the new file's size ("Info: dat size") and the
// result banner; an entry whose record runs past the end of the file is refused with the
// loading's event. On any failure the archive reads exactly as before.
//
// `stop`, when given, is asked between the pieces of the work: once the file is compressed, and
// once its bytes are written but before the records are. When it asks to stop, the update is
// undone on the update path, a CancelledEvent is reported instead of the banner,
// and the result is false.
bool importEntry(DataBin& dataBin, const std::string& newFilePath, const std::string& archivePath,
                 std::uint32_t destFileId, EventSink& events, const ProgressObserver* stop = nullptr);

// Makes `content` the content of entry `destFileId` of the archive at `archivePath`, as
// importEntry does with a file's bytes (the same events, the same update path, the same stop), for
// a caller that holds the content in memory. Makes no output folder.
bool replaceEntry(const std::string& archivePath, std::uint32_t destFileId, ByteView content, EventSink& events,
                  const ProgressObserver* stop = nullptr);

}  // namespace databin
