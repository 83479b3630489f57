// Another process that holds a file open while the tool runs, standing for a program such as the
// game that has the archive open. Only a Windows build has share modes to enforce, so the holder
// is the Windows helper named by DATABIN_TEST_HOLD_OPEN, started through DATABIN_TEST_LAUNCHER
// like the tool, so that both run under one Wine prefix.
#pragma once

#include <sys/types.h>
#include <string>

namespace test_support {

// True when DATABIN_TEST_HOLD_OPEN names the holder, that is when testing a Windows build.
bool fileHolderAvailable();

class FileHolder {
public:
    enum class Share {
        None,       // no other open succeeds, not even for reading
        Read,       // others may open it for reading only
        ReadWrite,  // others may open it for reading and writing, as the tool's own readers do
    };

    // Returns once the holder has `path` open for reading with `share`; throws when it cannot.
    FileHolder(const std::string& path, Share share);
    // Lets the holder close the file and end, and waits for it.
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

private:
    void release();

    pid_t child_ = -1;
    int toChild_ = -1;  // the holder's standard input: it lets go when this is closed
};

}  // namespace test_support
