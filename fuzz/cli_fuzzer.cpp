// Fuzz target: arbitrary argument words through the command dispatcher, in a scratch directory
// that holds a small sound archive and a new file for the words to name. Nothing may be left
// outside "_outData/" but those two files.
#include <cstdint>
#include <optional>

#include "cli/command_table.h"
#include "fuzz_inputs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<cli::CommandArgs> words = fuzz_inputs::decodeCommandWords(data, size);
    if (!words) return 0;
    fuzz_support::emptyWorkDir();
    fuzz_inputs::layCommandFixtures();
    cli::dispatch(*words);
    (void)fuzz_support::takeStdout();
    for (const fuzz_support::TreeItem& item : fuzz_support::listWorkDir()) {
        if (!fuzz_inputs::commandMayLeave(item.path))
            fuzz_support::fail("written outside the output directory: " + item.path);
    }
    if (!fuzz_support::nothingBesideWorkDir()) fuzz_support::fail("written beside the working directory");
    return 0;
}
