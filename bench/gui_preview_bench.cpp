// The window's preview against its budget: choosing the view of an 8 MiB entry and making its
// first page (the image's bytes, the text's first MiB, the hex list's first screen) must take
// under 100 ms. Times each kind, stored and compressed, and prints the medians and their ratio
// to 100 ms; then previews the last line of a 1 GiB entry and prints the peak memory, which
// stays that of a small entry. Run: build/bench/gui_preview_bench [FOLDER] (default: a new
// folder under /tmp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "databin/base/events.h"
#include "databin/read/list.h"
#include "databin/store/archive_reading.h"
#include "gui/model/entry_preview.h"

namespace {

using archive_builder::Bytes;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kEntrySize = std::size_t{8} << 20;
constexpr int kRounds = 9;
constexpr double kBudgetMs = 100;
constexpr std::uint64_t kScreenLines = 40;

// An 8 MiB PNG as far as its leading bytes go: the model reads the bytes, the window decodes them.
Bytes imageContent(archive_builder::Rng& rng) {
    Bytes bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const Bytes rest = archive_builder::gameLikeContent(rng, kEntrySize - bytes.size());
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

Bytes textContent() {
    Bytes bytes;
    for (int line = 0; bytes.size() < kEntrySize; ++line) {
        const std::string text = "line " + std::to_string(line) + ": position=1.25,0.5,-3 name=caf\xC3\xA9\r\n";
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    bytes.resize(kEntrySize - 2);
    bytes.push_back('\r');
    bytes.push_back('\n');
    return bytes;
}

// Makes the view's first page, as the window does once the selection rests.
void firstPage(gui::EntryPreview& preview) {
    switch (preview.kind()) {
        case gui::PreviewKind::Image:
            (void)preview.imageBytes();
            break;
        case gui::PreviewKind::Text:
            (void)preview.text();
            break;
        case gui::PreviewKind::Hex:
            for (std::uint64_t line = 0; line < kScreenLines; ++line) (void)preview.hexLineAt(line);
            break;
    }
}

double medianMs(const std::string& archive, const databin::Listing& listing, std::uint32_t entry) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point start = Clock::now();
        gui::EntryPreview preview(archive, gui::placeOf(listing, listing.entries[entry]), "entry");
        firstPage(preview);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The process's peak resident memory since resetPeak(), from Linux's /proc.
long peakKib() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return -1;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
long residentKib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "gui_preview_bench";
    std::filesystem::create_directories(dir);
    const std::string archive = (dir / "preview.bin").string();

    archive_builder::Rng rng(11);
    const Bytes contents[] = {imageContent(rng), textContent(), archive_builder::gameLikeContent(rng, kEntrySize)};
    const char* kinds[] = {"image", "text", "hex"};
    archive_builder::ArchiveBuilder builder;
    for (const Bytes& content : contents) {
        builder.add(archive_builder::storedEntry(content));
        builder.add(archive_builder::compressedEntry(content, 6));
    }
    builder.add(archive_builder::zeroBombEntry(1024));  // 1 GiB of zeros as a 1 MiB stream
    if (!archive_builder::writeFile(archive, builder.build())) {
        std::fprintf(stderr, "cannot write %s\n", archive.c_str());
        return 1;
    }
    databin::IgnoredEvents ignored;
    std::optional<databin::OpenArchive> opened = databin::openArchive(archive, ignored);
    if (!opened) return 1;
    const databin::Listing listing = databin::makeListing(*opened);

    std::printf("Preview of an 8 MiB entry: view chosen and first page made, median of %d\n\n", kRounds);
    std::printf("| kind | stored | ratio to 100 ms | compressed | ratio to 100 ms |\n|---|---|---|---|---|\n");
    for (std::uint32_t k = 0; k < 3; ++k) {
        const double stored = medianMs(archive, listing, 2 * k);
        const double compressed = medianMs(archive, listing, 2 * k + 1);
        std::printf("| %s | %.1f ms | %.2f | %.1f ms | %.2f |\n", kinds[k], stored, stored / kBudgetMs, compressed,
                    compressed / kBudgetMs);
    }

    const long before = residentKib();
    resetPeak();
    const Clock::time_point start = Clock::now();
    gui::EntryPreview bomb(archive, gui::placeOf(listing, listing.entries[6]), "bomb");
    // As the window asks: once per turn, each decoding at most kHexStepSize.
    int turns = 1;
    std::optional<gui::HexLine> last;
    while (!(last = bomb.hexLineAt(bomb.hexLineCount() - 1))) ++turns;
    const double lastMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf(
        "\n1 GiB compressed entry: last hex line (%s) in %.0f ms, over %d requests of the list; resident "
        "memory %ld KiB before, at most %ld KiB while it ran\n",
        last->offset.c_str(), lastMs, turns, before, peakKib());
    return 0;
}
