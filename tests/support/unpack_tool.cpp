// Running the unpack and collecting its output tree.
#include "support/unpack_tool.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace test_support {

Unpacked unpackWithTool(const std::string& archive) {
    const ToolRun run = runTool({"ngpcUnpack", archive});
    EXPECT_EQ(run.exitStatus, 0) << "ngpcUnpack " << archive;
    return {run.output, std::filesystem::is_directory("_outData") ? readTree("_outData") : Tree{}};
}

}  // namespace test_support
