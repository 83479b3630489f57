/*
 * Checks how entry content and call order decide an output file name, and how such a name is
 * turned back into its entry number. Content with a model signature gives a .TMC name, plain
 * content straight after it takes the same model name with .TMCL, and other plain content gets a
 * numbered .dat. The last test joins both directions by parsing what the namer has just formatted.
 */
#include "databin/format/output_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "archive_builder/archive_builder.h"

namespace databin {
namespace {

using archive_builder::Bytes;
using archive_builder::modelContent;

// A run of one byte value carries no model signature, so the namer sees either a companion or a
// numbered entry.
Bytes plain(std::size_t length = 0x80) { return Bytes(length, 0x42); }

// The model name starts at 0x50, so this replaces the 'x' of "xbody" and leaves the rest of a
// valid model as it was.
Bytes withNameByte(std::uint8_t first) {
    Bytes content = modelContent("xbody", 0x60);
    content[0x50] = first;
    return content;
}

TEST(ModelSignature, NeedsMagicAPrintableFirstNameByteAndRoomForTheName) {
    struct Case {
        const char* what;
        Bytes content;
        bool isModel;
    };
    // The accepted first bytes run from 0x21 to 0x7E. 0x20 and 0x7F lie just outside, and 0xC3
    // would be negative if it were compared as a signed char.
    const Case cases[] = {
        {"model", modelContent("body", 0x60), true},
        {"name starts with '!'", withNameByte(0x21), true},
        {"name starts with '~'", withNameByte(0x7E), true},
        {"blank name", withNameByte(0x20), false},
        {"zero name", withNameByte(0x00), false},
        {"DEL name", withNameByte(0x7F), false},
        {"high byte name", withNameByte(0xC3), false},
        {"wrong magic",
         [] {
             Bytes c = modelContent("body", 0x60);
             c[3] = 'X';
             return c;
         }(),
         false},
        {"too short for a name",
         [] {
             Bytes c = modelContent("body", 0x60);
             // This leaves 0x5F bytes, one less than the 16-byte name at 0x50 needs.
             c.pop_back();
             return c;
         }(),
         false},
        {"empty", Bytes{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasModelSignature(c.content), c.isModel) << c.what;
}

TEST(OutputNamer, NamesModelsCompanionsAndNumberedEntries) {
    struct Step {
        std::uint32_t entryNumber;
        Bytes content;
        const char* expected;
    };
    // Numbers are padded to four digits in .dat names and to five in model and companion names. A
    // model name is cut at 16 characters, and slashes and backslashes in it become underscores.
    const Step steps[] = {
        {7, plain(), "_outData/0007.dat"},
        {12, modelContent("body", 0x80), "_outData/00012_body.TMC"},
        {13, plain(), "_outData/00013_body.TMCL"},
        {14, plain(), "_outData/0014.dat"},
        {20, modelContent("first", 0x80), "_outData/00020_first.TMC"},
        {21, modelContent("second", 0x80), "_outData/00021_second.TMC"},  // model after model stays a model
        {22, plain(), "_outData/00022_second.TMCL"},
        {12345, plain(), "_outData/12345.dat"},
        {99999, modelContent("x", 0x80), "_outData/99999_x.TMC"},
        {123456, plain(), "_outData/123456_x.TMCL"},
        {123457, plain(0), "_outData/123457.dat"},
        {123458, modelContent("0123456789abcdefOVERFLOW", 0x80), "_outData/123458_0123456789abcdef.TMC"},
        {123459, modelContent("a/b\\c", 0x80), "_outData/123459_a_b_c.TMC"},
        {123460, plain(), "_outData/123460_a_b_c.TMCL"},
    };
    // One namer must take the steps in order, since it remembers the model before. Entry 13 is a
    // companion because 12 was a model, and 14 is not because 13 was plain. The call before
    // counts, not the number before: 123456 takes its name from 99999.
    OutputNamer namer("_outData/");
    for (const Step& step : steps) EXPECT_EQ(namer.nameFor(step.entryNumber, step.content), step.expected);
}

TEST(EntryNumberOfName, TheUnpacksNamesGiveTheirEntryNumber) {
    struct Case {
        const char* name;
        std::optional<std::uint64_t> number;
    };
    // Extensions match in lower or upper case exactly as written, and only .TMC and .TMCL take a
    // name after the number. Padding is not required. A number too large for 32 bits gives 2^32,
    // which no 32-bit entry number can equal.
    const Case cases[] = {
        {"0000.dat", 0},
        {"0042.dat", 42},
        {"12345.dat", 12345},
        {"7.dat", 7},
        {"00012_body.TMC", 12},
        {"00013_body.TMCL", 13},
        {"123456_x y.TMCL", 123456},
        {"99999999999.dat", std::uint64_t{1} << 32},
        {".dat", std::nullopt},
        {"0001.DAT", std::nullopt},
        {"0001.dat.bak", std::nullopt},
        {"0001_.dat", std::nullopt},
        {"00012body.TMC", std::nullopt},
        {"00012_.TMCX", std::nullopt},
        {"notes.txt", std::nullopt},
        {"x0001.dat", std::nullopt},
        {"0123.dds", 123},
        {"0007.png", 7},
        {"0008.txt", 8},
        {"0009.riff", 9},
        {"0010.databin", 10},
        {"0011.DDS", std::nullopt},
        {"0012.tmc", std::nullopt},
        {".dds", std::nullopt},
        {"0013.", std::nullopt},
        {"0014_x.dds", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(entryNumberOfName(c.name), c.number) << c.name;
}

// Every kind of name the unpack gives, formatted and parsed back, gives its entry number: short
// and long numbers, model names with blanks, underscores and digits in them.
TEST(EntryNumberOfName, ParsesBackEveryNameTheNamerFormats) {
    // The values lie on both sides of the four- and five-digit padding. The largest is 4294967294
    // because the companion uses number + 1, which must still fit in 32 bits.
    const std::uint32_t numbers[] = {0, 7, 42, 9999, 10000, 12345, 99999, 100000, 123456, 4294967294u};
    const char* const modelNames[] = {"body", "x y", "a_b", "0123456789abcdef", "_"};
    for (const std::uint32_t number : numbers) {
        for (const char* modelName : modelNames) {
            OutputNamer namer("");
            // The order matters: the same plain content gives a .dat name before the model and a
            // .TMCL name after it.
            const std::string dat = namer.nameFor(number, plain());
            const std::string model = namer.nameFor(number, modelContent(modelName, 0x60));
            const std::string companion = namer.nameFor(number + 1, plain());
            // Without this check the numbers could parse back correctly even if all three names
            // were of one kind.
            ASSERT_TRUE(dat.ends_with(".dat") && model.ends_with(".TMC") && companion.ends_with(".TMCL")) << model;
            EXPECT_EQ(entryNumberOfName(dat), number) << dat;
            EXPECT_EQ(entryNumberOfName(model), number) << model;
            EXPECT_EQ(entryNumberOfName(companion), number + 1) << companion;
        }
    }
}

}  // namespace
}  // namespace databin
