// Fuzz target: finding a needle in arbitrary archive bytes. Input: a flags byte (needle length
// 1-8 in the low three bits, 0x08 ignore case, 0x10 two threads), a byte that picks where the
// needle is taken from (an entry's decoded content, so that it is often there), then the
// archive. Every match the search reports must really be in the decoded content, every match
// the content holds must be reported (count and first offset), each entry's problems must be
// those a full read reports, and the needle search, whole or fed in pieces, and the automaton of
// many needles must find what the plain search finds.
#include <cstdint>
#include <map>
#include <string>

#include "cli/console_events.h"
#include "databin/format/entry_reader.h"
#include "databin/read/find.h"
#include "databin/read/needle_automaton.h"
#include "databin/read/needle_search.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::fail;

std::uint8_t folded(std::uint8_t b, bool ignoreCase) {
    return ignoreCase && b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b - 'A' + 'a') : b;
}

struct Count {
    std::uint64_t matches = 0;
    std::uint64_t first = 0;
};

// The plain search: every offset, compared byte by byte.
Count naiveCount(databin::ByteView content, const std::string& needle, bool ignoreCase) {
    Count count;
    for (std::size_t pos = 0; pos + needle.size() <= content.size(); ++pos) {
        std::size_t i = 0;
        while (i < needle.size() &&
               folded(content[pos + i], ignoreCase) == folded(static_cast<std::uint8_t>(needle[i]), ignoreCase)) {
            ++i;
        }
        if (i != needle.size()) continue;
        if (count.matches++ == 0) count.first = pos;
    }
    return count;
}

// The needle: `length` bytes of the content of the entry `pick` chooses, or "ab" when it is too short.
std::string pickNeedle(const databin::OpenArchive& archive, std::uint8_t pick, std::size_t length) {
    const auto& entries = archive.dataBin.entries;
    if (entries.empty()) return "ab";
    databin::EntryReader reader(archive.dataBin, archive.file);
    const databin::ByteView content = reader.read(static_cast<std::uint32_t>(pick % entries.size())).content;
    if (content.size() < length) return "ab";
    const std::size_t at = (std::size_t{pick} * 7919) % (content.size() - length + 1);
    return std::string(content.begin() + static_cast<std::ptrdiff_t>(at),
                       content.begin() + static_cast<std::ptrdiff_t>(at + length));
}

void checkNeedleSearch(databin::ByteView content, const std::string& needle, bool ignoreCase, const Count& whole,
                       std::uint8_t pick) {
    databin::NeedleSearch search({needle}, ignoreCase);
    search.reset();
    std::size_t start = 0;
    std::size_t step = 1 + pick % 5;
    while (start < content.size()) {
        const std::size_t length = std::min(step, content.size() - start);
        search.feed(content.subspan(start, length));
        start += length;
        step = step * 3 % 11 + 1;
    }
    const auto differs = [&](const databin::NeedleMatches& matches) {
        return matches.count != whole.matches || (whole.matches > 0 && matches.first != whole.first);
    };
    if (differs(search.fedMatches())) fail("the search in pieces found other matches than the plain search");
    if (differs(search.matchesIn(content))) fail("the whole search found other matches than the plain search");
    // The automaton that searches many needles at once, given this one twice: every match twice.
    databin::NeedleMatches twice;
    const databin::NeedleAutomaton automaton({needle, needle}, ignoreCase);
    const std::size_t half = content.size() / 2;
    const auto state = automaton.run(databin::NeedleAutomaton::kStart, content.first(half), 0, twice);
    (void)automaton.run(state, content.subspan(half), half, twice);
    if (twice.count != 2 * whole.matches || (whole.matches > 0 && twice.first != whole.first)) {
        fail("the automaton found other matches than the plain search");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t needleLength = (data[0] & 7) + 1;
    const bool ignoreCase = (data[0] & 0x08) != 0;
    const unsigned threads = (data[0] & 0x10) != 0 ? 2 : 1;
    fuzz_support::emptyWorkDir();
    fuzz_support::writeFileOrDie("archive.bin", data + 2, size - 2);
    cli::ConsoleEvents events;
    const std::optional<databin::OpenArchive> archive = databin::openArchive("archive.bin", events);
    (void)fuzz_support::takeStdout();
    if (!archive) return 0;
    const std::string needle = pickNeedle(*archive, data[1], needleLength);

    std::map<std::uint32_t, databin::FoundEntry> found;
    std::map<std::uint32_t, std::vector<databin::EntryProblem>> problems;
    databin::FindReport report;
    report.found = [&](const databin::FoundEntry& entry) {
        if (!found.emplace(entry.entryNumber, entry).second) fail("an entry reported twice");
    };
    report.problem = [&](const databin::EntryProblem& problem) { problems[problem.entryNumber].push_back(problem); };
    const databin::FindTotals totals =
        databin::findInEntries(archive->dataBin, archive->file, databin::EntrySelection::all(),
                               databin::FindRequest{{needle}, ignoreCase}, report, nullptr, threads);

    databin::EntryReader reader(archive->dataBin, archive->file);
    std::uint64_t bytes = 0;
    std::uint64_t matched = 0;
    const auto entryCount = static_cast<std::uint32_t>(archive->dataBin.entries.size());
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        const databin::EntryRead read = reader.read(i);
        bytes += read.content.size();
        const Count count = naiveCount(read.content, needle, ignoreCase);
        const auto it = found.find(i);
        if (count.matches == 0 && it != found.end()) fail("entry " + std::to_string(i) + ": a match that is not there");
        if (count.matches > 0) {
            ++matched;
            if (it == found.end()) fail("entry " + std::to_string(i) + ": a match not reported");
            if (it->second.matchCount != count.matches || it->second.firstMatch != count.first) {
                fail("entry " + std::to_string(i) + ": another count or first offset");
            }
        }
        std::vector<databin::EntryProblem> expected;
        if (const auto record = databin::recordProblem(archive->dataBin, i)) expected.push_back(*record);
        if (read.problem) expected.push_back(*read.problem);
        if (problems[i] != expected) fail("entry " + std::to_string(i) + ": other problems than a read's");
        checkNeedleSearch(read.content, needle, ignoreCase, count, data[1]);
    }
    if (totals.entriesSearched != entryCount || totals.bytesSearched != bytes || totals.entriesMatched != matched) {
        fail("the totals do not add up");
    }
    for (const fuzz_support::TreeItem& item : fuzz_support::listWorkDir()) {
        if (item.path != "archive.bin") fail("the search wrote " + item.path);
    }
    return 0;
}
