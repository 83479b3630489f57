// Listing an archive: the walk over every entry's first bytes, and the aligned text table.
#include "databin/read/list.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>

#include "databin/base/printable.h"
#include "databin/format/entry_kind.h"
#include "databin/format/output_name.h"
#include "databin/read/archive_space.h"
#include "databin/read/entry_walk.h"

namespace databin {
namespace {

// Makes each walked entry's row and hands it over, with the count of each kind so far.
class ListSink : public EntrySink {
public:
    ListSink(const DataBin& dataBin, std::function<void(ListedEntry& listed)> take)
        : dataBin_(dataBin), header_(dataBin.header()), take_(std::move(take)) {}

    void commit(const WalkedEntry& walked) override {
        if (!walked.lastPiece) return;  // a list reads only the first bytes: one piece
        ListedEntry listed;
        listed.entryNumber = walked.entryNumber;
        listed.name = walked.name;
        listed.kind = entryKind(walked.content, namesCompanion(walked.name));
        listed.size = walked.entry.size;
        listed.storedSize = walked.entry.storedSize;
        listed.compressed = walked.entry.isCompressed();
        listed.dataPos = dataPosFor(header_, walked.entry);
        if (walked.recordProblem) listed.problems.push_back(*walked.recordProblem);
        if (walked.readProblem) listed.problems.push_back(*walked.readProblem);
        listed.recordPos = dataBin_.recordPositions[walked.entryNumber];
        contentBytes_ += listed.size;
        damaged_ = damaged_ || !listed.problems.empty();
        KindCount& count = byKind_[listed.kind];
        count.kind = listed.kind;
        ++count.entries;
        count.contentBytes += listed.size;
        take_(listed);
    }

    std::uint64_t contentBytes() const { return contentBytes_; }
    bool damaged() const { return damaged_; }

    // Most entries first, then by kind.
    std::vector<KindCount> kinds() const {
        std::vector<KindCount> kinds;
        kinds.reserve(byKind_.size());
        for (const auto& [kind, count] : byKind_) kinds.push_back(count);
        std::stable_sort(kinds.begin(), kinds.end(),
                         [](const KindCount& a, const KindCount& b) { return a.entries > b.entries; });
        return kinds;
    }

private:
    const DataBin& dataBin_;
    const DataBinHeader header_;
    std::function<void(ListedEntry& listed)> take_;
    std::uint64_t contentBytes_ = 0;
    bool damaged_ = false;
    std::map<std::string, KindCount> byKind_;
};

std::string numberText(std::uint64_t value) { return std::to_string(value); }

std::string hexText(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

// Rows of cells shown as columns, each as wide as its widest cell, two blanks apart; the last
// cell of a row gets no padding, and a row may be followed by lines of its own. The cells of
// every row lie in one arena, so that a row costs its bytes and a few offsets: a list of millions
// of entries stays small.
template <std::size_t N>
class AlignedRows {
public:
    explicit AlignedRows(const std::array<bool, N>& rightAligned) : rightAligned_(rightAligned) {}

    void add(const std::array<std::string, N>& cells, std::string linesAfter = {}) {
        rowStart_.push_back(arena_.size());
        for (std::size_t c = 0; c < N; ++c) {
            arena_ += cells[c];
            cellEnd_.push_back(static_cast<std::uint32_t>(arena_.size() - rowStart_.back()));
            widths_[c] = std::max(widths_[c], cells[c].size());
        }
        if (!linesAfter.empty()) linesAfter_.emplace(rowStart_.size() - 1, std::move(linesAfter));
    }

    // Hands the text over row by row.
    void write(const std::function<void(std::string_view text)>& out) const {
        std::string line;
        for (std::size_t r = 0; r < rowStart_.size(); ++r) {
            line.clear();
            std::uint32_t cellStart = 0;
            for (std::size_t c = 0; c < N; ++c) {
                const std::uint32_t cellEnd = cellEnd_[r * N + c];
                const std::string_view cell(arena_.data() + rowStart_[r] + cellStart, cellEnd - cellStart);
                cellStart = cellEnd;
                const std::size_t padding = widths_[c] - cell.size();
                if (c != 0) line += "  ";
                if (rightAligned_[c]) line.append(padding, ' ');
                line += cell;
                if (!rightAligned_[c] && c + 1 != N) line.append(padding, ' ');
            }
            line += '\n';
            if (const auto after = linesAfter_.find(r); after != linesAfter_.end()) line += after->second;
            out(line);
        }
    }

    std::string text() const {
        std::string text;
        write([&text](std::string_view piece) { text += piece; });
        return text;
    }

private:
    const std::array<bool, N> rightAligned_;
    std::array<std::size_t, N> widths_{};
    std::string arena_;
    std::vector<std::uint64_t> rowStart_;            // where each row's cells begin in arena_
    std::vector<std::uint32_t> cellEnd_;             // N per row: where each cell ends, from its row's start
    std::map<std::size_t, std::string> linesAfter_;  // by row; few rows have any
};

std::string problemLines(const ListedEntry& listed) {
    std::string text;
    for (const EntryProblem& problem : listed.problems) {
        text += "ERROR!! Entry " + numberText(problem.entryNumber) + ": " + describeProblem(problem) + "\n";
    }
    return text;
}

// The table of entries under its header line.
class EntryTable : public AlignedRows<7> {
public:
    EntryTable() : AlignedRows<7>({true, false, false, true, true, false, false}) {
        add({"entry", "name", "kind", "size", "stored", "method", "data at"});
    }
};

void addRow(EntryTable& table, const ListedEntry& listed) {
    table.add({numberText(listed.entryNumber), printable(listed.name), printable(listed.kind), numberText(listed.size),
               numberText(listed.storedSize), listed.compressed ? "zlib" : "stored", hexText(listed.dataPos)},
              problemLines(listed));
}

std::string summaryLine(std::uint64_t entryCount, std::uint64_t contentBytes, std::uint64_t archiveSize,
                        std::uint64_t unusedBytes) {
    return numberText(entryCount) + " entries, " + numberText(contentBytes) + " content bytes, " +
           numberText(archiveSize) + " archive bytes, " + numberText(unusedBytes) + " unused bytes\n";
}

std::string kindsTable(const std::vector<KindCount>& kinds) {
    AlignedRows<3> rows({false, true, true});
    rows.add({"kind", "entries", "content bytes"});
    for (const KindCount& count : kinds) {
        rows.add({printable(count.kind), numberText(count.entries), numberText(count.contentBytes)});
    }
    return rows.text();
}

}  // namespace

Listing makeListing(const OpenArchive& archive, unsigned threadCount) {
    const DataBin& dataBin = archive.dataBin;
    Listing listing;
    listing.archiveSize = dataBin.archiveSize;
    listing.header = dataBin.header();
    listing.entries.reserve(dataBin.entries.size());
    ListSink sink(dataBin, [&listing](ListedEntry& listed) { listing.entries.push_back(std::move(listed)); });
    walkEntries(dataBin, archive.file, EntrySelection::all(), ContentDepth::Prefix, sink, nullptr, threadCount);
    listing.contentBytes = sink.contentBytes();
    listing.unusedBytes = unusedBytes(dataBin);
    listing.kinds = sink.kinds();
    return listing;
}

std::string listingText(const Listing& listing) {
    EntryTable table;
    for (const ListedEntry& listed : listing.entries) addRow(table, listed);
    return table.text() +
           summaryLine(listing.entries.size(), listing.contentBytes, listing.archiveSize, listing.unusedBytes) +
           kindsTable(listing.kinds);
}

namespace {

void writeOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The JSON document of every entry written to standard output as the walk goes, so that memory
// does not grow with the count of entries. True when an entry is damaged.
bool writeJsonAsItGoes(const OpenArchive& archive, unsigned threadCount) {
    const DataBin& dataBin = archive.dataBin;
    ListingJsonWriter writer(writeOut);
    writer.begin(dataBin.archiveSize, dataBin.header());
    ListSink sink(dataBin, [&writer](ListedEntry& listed) { writer.entry(listed); });
    walkEntries(dataBin, archive.file, EntrySelection::all(), ContentDepth::Prefix, sink, nullptr, threadCount);
    writer.end(dataBin.entries.size(), sink.contentBytes(), dataBin.archiveSize, unusedBytes(dataBin), sink.kinds());
    return sink.damaged();
}

// The text table, each entry kept only as its row's cells until the widths are known.
bool writeTextTable(const OpenArchive& archive, unsigned threadCount) {
    const DataBin& dataBin = archive.dataBin;
    EntryTable table;
    ListSink sink(dataBin, [&table](ListedEntry& listed) { addRow(table, listed); });
    walkEntries(dataBin, archive.file, EntrySelection::all(), ContentDepth::Prefix, sink, nullptr, threadCount);
    table.write(writeOut);
    writeOut(summaryLine(dataBin.entries.size(), sink.contentBytes(), dataBin.archiveSize, unusedBytes(dataBin)));
    writeOut(kindsTable(sink.kinds()));
    return sink.damaged();
}

// The error lines of each damaged entry as the walk meets it, then the kinds table; or the JSON
// of the kinds alone. Nothing is kept of an entry.
bool writeKinds(const OpenArchive& archive, ListFormat format, unsigned threadCount) {
    const DataBin& dataBin = archive.dataBin;
    ListSink sink(dataBin, [format](ListedEntry& listed) {
        if (format == ListFormat::Text) writeOut(problemLines(listed));
    });
    walkEntries(dataBin, archive.file, EntrySelection::all(), ContentDepth::Prefix, sink, nullptr, threadCount);
    const std::vector<KindCount> kinds = sink.kinds();
    writeOut(format == ListFormat::Json ? kindsDocument(kinds) : kindsTable(kinds));
    return sink.damaged();
}

}  // namespace

ReadOutcome listArchive(const std::string& archivePath, ListFormat format, EventSink& events, ListScope scope,
                        unsigned threadCount) {
    std::optional<OpenArchive> archive = openArchive(archivePath, events);
    if (!archive) return ReadOutcome::Unreadable;
    const bool damaged = scope == ListScope::KindsOnly ? writeKinds(*archive, format, threadCount)
                         : format == ListFormat::Json  ? writeJsonAsItGoes(*archive, threadCount)
                                                       : writeTextTable(*archive, threadCount);
    return damaged ? ReadOutcome::Damaged : ReadOutcome::Sound;
}

}  // namespace databin
