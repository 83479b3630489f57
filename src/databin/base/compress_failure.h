// Why a file could not be made into an entry's bytes, as a fact: format/compress.h gives it as a
// result, and the events of an update carry it.
#pragma once

namespace databin {

enum class CompressFailure {
    None,
    CantOpen,  // missing, unreadable, or the archive itself
    CantRead,  // reading stopped short
    TooBig,    // 4 GiB or larger
    NoMemory,  // its bytes or its stream's buffer cannot be allocated
    Zlib,      // zlib reported an error
};

}  // namespace databin
