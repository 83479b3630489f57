// The exit status of every command beyond unpack and import (which always end with 0), and the
// one mapping from what the library says of a command's work to that status.
#pragma once

namespace databin {
enum class ReadOutcome;
enum class FindOutcome;
enum class DiffOutcome;
enum class ImportDirResult;
enum class CompactStatus;
}  // namespace databin

namespace cli {

constexpr int kExitOk = 0;       // done; something found; two archives the same
constexpr int kExitDamaged = 1;  // an entry was damaged or a file could not be read or written, and
                                 // the archive is as it was; nothing found; two archives differ
constexpr int kExitUsage = 2;    // the words were wrong, or the archive could not be read: refused

int exitStatusFor(databin::ReadOutcome outcome);
int exitStatusFor(databin::FindOutcome outcome);
int exitStatusFor(databin::DiffOutcome outcome);
int exitStatusFor(databin::ImportDirResult result);
int exitStatusFor(databin::CompactStatus status);

}  // namespace cli
