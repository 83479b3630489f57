// The short list of archives opened lately, newest first, kept as text between runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

class RecentArchives {
public:
    static constexpr std::size_t kMaxCount = 8;

    // Puts `path` first, dropping an older mention of it and the oldest beyond kMaxCount.
    void add(const std::string& path);
    const std::vector<std::string>& paths() const { return paths_; }

    // One path per line, newest first.
    std::string text() const;
    // The list `text()` wrote; empty lines are skipped, extra lines dropped.
    static RecentArchives fromText(std::string_view text);

private:
    std::vector<std::string> paths_;
};

}  // namespace gui
