// The lines of the writing commands' events (databin/base/update_events.h), byte for byte as the
// import, the folder import and the compaction print them; event_lines.cpp makes the rest.
#pragma once

#include <string>

#include "databin/base/update_events.h"

namespace render {

// A visitor's overloads, one line (or none) per event, for lineOf's visitor to take in.
struct UpdateLines {
    std::string operator()(const databin::DestFileIdTooBigEvent& event) const;
    std::string operator()(const databin::ImportSizeEvent& event) const;
    std::string operator()(const databin::ImportResultEvent& event) const;
    std::string operator()(const databin::ImportUndoFailedEvent& event) const;
    std::string operator()(const databin::NewFileFailedEvent& event) const;
    std::string operator()(const databin::CancelledEvent& event) const;
    std::string operator()(const databin::ArchiveNotWritableEvent& event) const;
    std::string operator()(const databin::ArchiveHeldElsewhereEvent& event) const;
    std::string operator()(const databin::FolderMismatchEvent& event) const;
    std::string operator()(const databin::FolderUnreadableEvent& event) const;
    std::string operator()(const databin::FileSkippedEvent& event) const;
    std::string operator()(const databin::EntryNamedTwiceEvent& event) const;
    std::string operator()(const databin::RecordPastEndForFileEvent& event) const;
    std::string operator()(const databin::EntryReplacedEvent& event) const;
    std::string operator()(const databin::EntryUnchangedEvent& event) const;
    std::string operator()(const databin::ImportDirSummaryEvent& event) const;
    std::string operator()(const databin::ArchiveWriteFailedEvent& event) const;
    std::string operator()(const databin::BackupDamagedEvent& event) const;
    std::string operator()(const databin::BackupNameTakenEvent& event) const;
    std::string operator()(const databin::BackupFailedEvent& event) const;
    std::string operator()(const databin::CompactDamagedEvent& event) const;
    std::string operator()(const databin::CompactRefusedEvent& event) const;
    std::string operator()(const databin::CompactFailedEvent& event) const;
    std::string operator()(const databin::CompactSummaryEvent& event) const;
};

}  // namespace render
