// Each writing command's words for a failure to open its archive, side by side.
#include "databin/write/open_failure_report.h"

#include <cstdio>

#include "databin/base/printable.h"
#include "platform/file.h"

namespace databin {
namespace {

constexpr const char* kNotWritable = "ERROR!! Open databin file %s for writing failed.\n";

struct Wording {
    const char* line;  // a printf format taking the archive path, or nothing
    OpenVerdict verdict;
};

// The import and the folder import differ only in the line for an archive they cannot read.
Wording importWording(OpenFailure failure, const char* unreadableLine) {
    switch (failure) {
        case OpenFailure::Locked:
        case OpenFailure::Busy:  // a reading command's failure: never an update's
            return {kNotWritable, OpenVerdict::WriteFailed};
        case OpenFailure::Unsettled:
            return {nullptr, OpenVerdict::WriteFailed};
        case OpenFailure::Missing:
        case OpenFailure::Unreadable:
        case OpenFailure::Damaged:
            break;
    }
    return {unreadableLine, OpenVerdict::Refused};
}

Wording compactWording(OpenFailure failure) {
    switch (failure) {
        case OpenFailure::Missing:
            return {"ERROR!! Can't open databin file %s\n", OpenVerdict::Refused};
        case OpenFailure::Unreadable:
        case OpenFailure::Locked:
        case OpenFailure::Busy:  // a reading command's failure: never an update's
            return {kNotWritable, OpenVerdict::WriteFailed};
        case OpenFailure::Unsettled:
        case OpenFailure::Damaged:
            break;
    }
    return {nullptr, OpenVerdict::Refused};
}

Wording wordingOf(WritingCommand command, OpenFailure failure) {
    switch (command) {
        case WritingCommand::Import:
            return importWording(failure, "ERROR!! Parse databin file Failed!!\n");
        case WritingCommand::ImportDir:
            return importWording(failure, "ERROR!! Can't read the databin file %s\n");
        case WritingCommand::Compact:
            break;
    }
    return compactWording(failure);
}

}  // namespace

OpenVerdict reportOpenFailure(WritingCommand command, OpenFailure failure, const std::string& archivePath) {
    const Wording wording = wordingOf(command, failure);
    // The import prints the path as typed, as it always has; the others escape it as every name.
    const std::string shown = command == WritingCommand::Import ? archivePath : printable(archivePath);
    if (wording.line != nullptr) std::printf(wording.line, shown.c_str());
    // The import's lines are the ones it has always printed; the newer commands say why.
    if (wording.line == kNotWritable && command != WritingCommand::Import && platform::heldOpenElsewhere(archivePath))
        std::printf("ERROR!! Another program, such as the game, has it open; close that program and try again.\n");
    return wording.verdict;
}

}  // namespace databin
