// Each writing command's report of a failure to open its archive, side by side.
#include "databin/write/open_failure_report.h"

#include "platform/file.h"

namespace databin {
namespace {

// What a failure is reported as: nothing (its own event is out already), an archive that cannot
// be read, or one that cannot be written.
enum class Report { Nothing, Unreadable, NotWritable };

struct Wording {
    Report report;
    OpenVerdict verdict;
};

// The import and the folder import differ only in the words for an archive they cannot read.
Wording importWording(OpenFailure failure) {
    switch (failure) {
        case OpenFailure::Locked:
        case OpenFailure::Busy:  // a reading command's failure: never an update's
            return {Report::NotWritable, OpenVerdict::WriteFailed};
        case OpenFailure::Unsettled:
            return {Report::Nothing, OpenVerdict::WriteFailed};
        case OpenFailure::Missing:
        case OpenFailure::Unreadable:
        case OpenFailure::Damaged:
            break;
    }
    return {Report::Unreadable, OpenVerdict::Refused};
}

Wording compactWording(OpenFailure failure) {
    switch (failure) {
        case OpenFailure::Missing:
            return {Report::Unreadable, OpenVerdict::Refused};
        case OpenFailure::Unreadable:
        case OpenFailure::Locked:
        case OpenFailure::Busy:  // a reading command's failure: never an update's
            return {Report::NotWritable, OpenVerdict::WriteFailed};
        case OpenFailure::Unsettled:
        case OpenFailure::Damaged:
            break;
    }
    return {Report::Nothing, OpenVerdict::Refused};
}

ArchiveUser userOf(WritingCommand command) {
    switch (command) {
        case WritingCommand::Import:
            return ArchiveUser::Import;
        case WritingCommand::ImportDir:
            return ArchiveUser::DirectoryImport;
        case WritingCommand::Compact:
            break;
    }
    return ArchiveUser::Compaction;
}

}  // namespace

OpenVerdict reportOpenFailure(WritingCommand command, OpenFailure failure, const std::string& archivePath,
                              EventSink& events) {
    const Wording wording = command == WritingCommand::Compact ? compactWording(failure) : importWording(failure);
    // The import shows the path as typed, as it always has; the others escape it as every name.
    const bool isImport = command == WritingCommand::Import;
    switch (wording.report) {
        case Report::Nothing:
            break;
        case Report::Unreadable:
            events.report(ArchiveUnopenableEvent{archivePath, userOf(command)});
            break;
        case Report::NotWritable:
            events.report(ArchiveNotWritableEvent{archivePath, isImport});
            // The import's lines are the ones it has always printed; the newer commands say why.
            if (!isImport && platform::heldOpenElsewhere(archivePath)) {
                events.report(ArchiveHeldElsewhereEvent{archivePath});
            }
            break;
    }
    return wording.verdict;
}

}  // namespace databin
