// Rows of cells shown as columns, each as wide as its widest cell.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// Columns two blanks apart; the last cell of a row gets no padding, and a row may be followed by
// lines of its own. The cells of every row lie in one arena, so that a row costs its bytes and a
// few offsets: a list of millions of entries stays small.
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

}  // namespace render
