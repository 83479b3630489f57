// Reading one entry's content out of an open archive: its stored bytes, inflated when the
// entry is compressed. Buffers are reused from entry to entry.
#pragma once

#include <cstdint>

#include "databin/byte_buffer.h"
#include "databin/index.h"
#include "databin/inflater.h"

namespace databin {

class EntryReader {
public:
    EntryReader(const DataBin& dataBin, const platform::File& archive)
        : dataBin_(dataBin), header_(dataBin.header()), archive_(archive) {}

    // The content of entry `entryNumber`: its first `size` bytes, or fewer when the archive does
    // not deliver them all, in which case one error line says why. The view stays valid until
    // the next call. Memory is bounded by what the archive really holds, whatever the record claims.
    ByteView read(std::uint32_t entryNumber);

private:
    ByteView readStored(std::uint32_t entryNumber, const DataBinEntry& entry);
    ByteView inflateStored(std::uint32_t entryNumber, const DataBinEntry& entry, ByteView stored);

    const DataBin& dataBin_;
    const DataBinHeader header_;
    const platform::File& archive_;
    ByteBuffer stored_;
    ByteBuffer inflated_;
    Inflater inflater_;
};

}  // namespace databin
