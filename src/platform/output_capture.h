// Standard output taken into memory while a piece of work runs, so that a window can show the
// messages the command-line tool would print, word for word.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Redirects standard output (the stream and its descriptor) into a scratch file from
// construction to finish(). Only one may be alive at a time, and nothing else may print to
// standard output meanwhile from another thread.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Puts standard output back and returns what was printed since construction; empty when the
    // scratch file could not be had (the messages then went where standard output goes).
    std::string finish();

private:
    std::FILE* scratch_ = nullptr;
    int savedOutput_ = -1;  // a duplicate of standard output's descriptor
    bool active_ = false;
};

}  // namespace platform
