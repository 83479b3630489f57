// Output files of unpacked and extracted entries.
#include "databin/read/output_file.h"

#include <cinttypes>
#include <cstdio>

#include "databin/format/printable.h"

namespace databin {

// A file left by an earlier unpack is written over and then cut to length. Cutting it to zero
// first, as opening with truncation does, makes ext4 write the file back to disk on close (its
// guard for programs that replace a file by truncating it), which made an unpack over an
// earlier one's output more than ten times slower. A failed write leaves such a file empty
// rather than holding old bytes after new ones.
bool OutputFile::open(const std::string& path) {
    file_ = platform::File::createNew(path);
    overwriting_ = !file_;
    if (overwriting_) file_ = platform::File::openForOverwrite(path);
    failed_ = !file_;
    length_ = 0;
    return !failed_;
}

bool OutputFile::append(ByteView piece) {
    if (failed_) return false;
    if (!file_->write(piece.data(), piece.size())) {
        if (overwriting_) (void)file_->setLength(0);  // best effort: the failure is reported by the caller
        failed_ = true;
        return false;
    }
    length_ += piece.size();
    return true;
}

bool OutputFile::finish() {
    if (failed_) {
        file_.reset();
        return false;
    }
    const bool done = (!overwriting_ || file_->setLength(length_)) && file_->close();
    file_.reset();
    return done;
}

void printOutputFileError(std::uint32_t entryNumber, const std::string& path) {
    std::printf("ERROR!! Entry %" PRIu32 ": can't write the output file %s\n", entryNumber, printable(path).c_str());
}

}  // namespace databin
