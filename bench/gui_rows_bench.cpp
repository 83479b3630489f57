// gui_rows_bench [ENTRY_COUNT]: times the window's model on an archive of 100,000 entries (by
// default) against the 100 ms that a pause may last before the window feels stuck: opening it
// (reading the index on the worker, then the rows taking it on the window's thread), sorting by each column both ways,
// filtering, and fetching a screenful of cells (and each row's icon extension) at the top, the
// middle and the end. Each figure is the slowest of five runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive_builder/sample_archive.h"
#include "databin/read/list.h"
#include "databin/store/archive_reading.h"
#include "gui/model/archive_rows.h"
#include "gui/model/message_events.h"
#include "gui/model/row_icons.h"
#include "platform/thread_count.h"

namespace {

constexpr double kPauseMs = 100.0;
constexpr int kRuns = 5;
constexpr std::size_t kScreenRows = 60;  // a tall list at a small font

double slowestMs(const std::function<void()>& work) {
    double slowest = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        slowest = std::max(slowest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return slowest;
}

bool report(const std::string& what, double ms) {
    std::printf("%-34s %9.2f ms  %6.2f of 100 ms\n", what.c_str(), ms, ms / kPauseMs);
    return ms <= kPauseMs;
}

}  // namespace

int main(int argc, char** argv) {
    archive_builder::SampleOptions options;
    options.entryCount = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 100000;
    options.meanEntrySize = 64;  // the rows' cost lies in the index, not in the content
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "gui_rows_bench.databin";
    if (!archive_builder::writeFile(path.string(), archive_builder::sampleArchive(options).build())) {
        std::fprintf(stderr, "can't write %s\n", path.string().c_str());
        return 1;
    }
    std::printf("%u entries, %u threads\n", options.entryCount, platform::threadCount());
    bool quick = true;

    // Opening reads the index on the window's worker, which keeps the window answering (its
    // figure is given, not held to 100 ms); the rows then take the listing on the window's thread.
    databin::Listing listing;
    const double readMs = slowestMs([&] {
        gui::MessageEvents events;
        std::optional<databin::OpenArchive> archive = databin::openArchive(path.string(), events);
        if (!archive) std::exit(1);
        listing = databin::makeListing(*archive, platform::threadCount());
    });
    std::printf("%-34s %9.2f ms  (on the worker)\n", "open: read the index", readMs);
    gui::ArchiveRows rows;
    std::vector<databin::Listing> copies(kRuns, listing);
    quick &= report("open: the rows take the listing", slowestMs([&] {
                        rows.setListing(std::move(copies.back()));
                        copies.pop_back();
                    }));
    for (const gui::Column column : gui::kColumns) {
        for (const bool ascending : {false, true}) {
            quick &= report("sort by " + std::string(gui::columnTitle(column)) + (ascending ? " up" : " down"),
                            slowestMs([&] { rows.sortBy(column, ascending); }));
        }
    }
    rows.sortBy(gui::Column::Number, true);
    for (const char* words : {"*.TMC", "10-20000 50000-60000", "kind:zlib", "7", ""}) {
        quick &= report(std::string("filter \"") + words + "\"", slowestMs([&] { (void)rows.setFilter(words); }));
    }
    std::size_t characters = 0;
    for (const double at : {0.0, 0.5, 1.0}) {
        const std::size_t first = static_cast<std::size_t>(
            at * static_cast<double>(rows.rowCount() - std::min(rows.rowCount(), kScreenRows)));
        const double ms = slowestMs([&] {
            for (std::size_t row = first; row < std::min(rows.rowCount(), first + kScreenRows); ++row) {
                for (const gui::Column column : gui::kColumns) characters += rows.cellText(row, column).size();
                characters += gui::iconExtension(rows.entryAt(row).name).size();
            }
        });
        quick &= report("screenful of cells at row " + std::to_string(first), ms);
    }
    std::filesystem::remove(path);
    std::printf("%s (%zu characters fetched)\n", quick ? "every step within 100 ms" : "SLOWER THAN 100 ms", characters);
    return quick ? 0 : 1;
}
