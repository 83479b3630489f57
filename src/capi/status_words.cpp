// The library's version and the fixed words of each status.
#include "databin.h"

extern "C" {

const char* databin_version(void) { return DATABIN_VERSION; }

// Each result is a string literal, so it stays valid for the life of the library and the caller
// must not free it. The words depend on the status alone and carry no path or entry number.
const char* databin_error_message(databin_status status) {
    switch (status) {
        case DATABIN_OK:
            return "no error";
        case DATABIN_CANCELLED:
            return "cancelled";
        case DATABIN_CANT_OPEN:
            return "the databin file cannot be opened";
        case DATABIN_NOT_AN_ARCHIVE:
            return "not a databin file";
        case DATABIN_ARCHIVE_LOCKED:
            return "the databin file is being updated";
        case DATABIN_UNSETTLED:
            return "the databin file has an unfinished update that cannot be rolled back";
        case DATABIN_DAMAGED_ENTRY:
            return "the entry is damaged";
        case DATABIN_NO_SUCH_ENTRY:
            return "no such entry";
        case DATABIN_BAD_SELECTOR:
            return "a selector names nothing";
        case DATABIN_BUFFER_TOO_SMALL:
            return "the buffer is too small";
        case DATABIN_INVALID_ARGUMENT:
            return "invalid argument";
        case DATABIN_NO_MEMORY:
            return "out of memory";
        case DATABIN_UPDATE_FAILED:
            return "the update failed";
        case DATABIN_INTERNAL_ERROR:
            return "internal error";
        case DATABIN_WRITE_FAILED:
            return "a file could not be written";
    }
    // Reached by a value that matches no case, such as an arbitrary integer cast by a C caller. It
    // gets a text too, so the result is never null and can be printed without a check.
    return "unknown status";
}

}  // extern "C"
