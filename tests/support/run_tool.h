// Runs the real databin binary in the current working directory and captures what it prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct ToolRun {
    int exitStatus = -1;  // -1 when the process did not exit normally
    std::string output;   // standard output, byte for byte
    std::string errors;   // standard error, byte for byte
};

// Runs the tool with `args` (the program name is added). The binary is the one this test suite
// was built with, unless the environment names another in DATABIN_TEST_EXE (run through the
// launcher in DATABIN_TEST_LAUNCHER, if set).
ToolRun runTool(const std::vector<std::string>& args);

// The path of the binary this test suite was built with.
std::string builtToolPath();

// Runs this build's own binary with `args` in a child that calls `prepare` just before exec
// (to set limits or drop privileges). `prepare` runs in a forked copy of the test process, so
// it only makes system calls. POSIX only.
ToolRun runToolPrepared(const std::vector<std::string>& args, const std::function<void()>& prepare);
// The same with the executable at `program` (a copy of the binary, say) instead of this build's own.
ToolRun runProgramPrepared(const std::string& program, const std::vector<std::string>& args,
                           const std::function<void()>& prepare);

// True when the tool can be started as the file manager starts it, in a console of its own:
// DATABIN_TEST_NEW_CONSOLE names the starter (new_console.exe), with a Windows build under test.
bool newConsoleAvailable();
// Runs the tool with `args` in a console of its own, standard input holding `answers`.
ToolRun runToolInNewConsole(const std::vector<std::string>& args, const std::string& answers);
// True when, besides, a console's screen can be read back: Wine keeps a console's screen buffer
// only when it has a display (DISPLAY, an X display, set for Wine as a whole).
bool consoleScreenAvailable();
// Runs the tool with `args` with a console as its standard output and error; `output` is then what
// the console's screen shows, one "\n"-ended line per row, without the blanks at the row's end.
ToolRun runToolOnConsoleScreen(const std::vector<std::string>& args);
// The absolute Windows path of `path` under Wine, whose drive Z: is the root: "Z:\tmp\x".
std::string windowsPathOf(const std::string& path);

// True when the tool under test is the Windows build, which DATABIN_TEST_CRLF announces.
bool toolIsWindows();

// `text` with the line ends of the tool under test: "\r\n" when DATABIN_TEST_CRLF is set (a Windows
// build writes its text-mode standard output so), "\n" otherwise. Expected outputs go through it.
std::string toolLines(const std::string& text);

}  // namespace test_support
