// Whether a file on disk holds exactly an entry's content, compared piece by piece.
#pragma once

#include <cstdint>

#include "databin/format/entry_reader.h"
#include "platform/file.h"

namespace databin {

enum class ContentMatch {
    Same,
    Differs,
    CantRead,  // reading the file stopped short of `fileSize`
};

// Compares the `fileSize` bytes of `file` with the content of entry `entryNumber` as the reader
// delivers it (readBounded): memory stays bounded whatever their sizes. When `problem` is given,
// it receives the entry's problem, if any: a damaged entry's content is only what can be read.
ContentMatch matchContent(const platform::File& file, std::uint64_t fileSize, EntryReader& reader,
                          std::uint32_t entryNumber, std::optional<EntryProblem>* problem = nullptr);

}  // namespace databin
