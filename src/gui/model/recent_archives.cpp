// RecentArchives: newest first, no repeats, at most kMaxCount.
#include "gui/model/recent_archives.h"

#include <algorithm>

namespace gui {

// Keeps a vector of paths unique and capped: adding erases an exact, case-sensitive match before
// inserting at the front, so adding a known path again moves it up instead of pushing out the
// oldest.
void RecentArchives::add(const std::string& path) {
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > kMaxCount) paths_.resize(kMaxCount);
}

std::string RecentArchives::text() const {
    std::string text;
    for (const std::string& path : paths_) text += path + "\n";
    return text;
}

RecentArchives RecentArchives::fromText(std::string_view text) {
    RecentArchives recent;
    while (!text.empty() && recent.paths_.size() < kMaxCount) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) recent.paths_.emplace_back(line);
        // Without a final newline, end equals the size and end + 1 would pass the view's end; the
        // min keeps remove_prefix in range.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return recent;
}

}  // namespace gui
