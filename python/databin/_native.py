"""The shared library and the C declarations of include/databin.h, as ctypes sees them."""

from __future__ import annotations

import ctypes
import os
import sys
from typing import Optional

OK = 0
CANCELLED = 1
CANT_OPEN = 2
NOT_AN_ARCHIVE = 3
ARCHIVE_LOCKED = 4
UNSETTLED = 5
DAMAGED_ENTRY = 6
NO_SUCH_ENTRY = 7
BAD_SELECTOR = 8
BUFFER_TOO_SMALL = 9
INVALID_ARGUMENT = 10
NO_MEMORY = 11
UPDATE_FAILED = 12
INTERNAL_ERROR = 13
WRITE_FAILED = 14

EVENT_ENTRY_FAULT = 1
EVENT_ENTRY_WRITTEN = 2
EVENT_ENTRY_FOUND = 3
EVENT_FAILURE = 4
EVENT_NOTE = 5
EVENT_SUMMARY = 6
EVENT_ENTRY_DIFFERS = 7
EVENT_ENTRY_REPLACED = 8
EVENT_ENTRY_UNCHANGED = 9
EVENT_FILE_SKIPPED = 10

FIND_IGNORE_CASE = 1
FIND_UTF16 = 2


class EntryInfo(ctypes.Structure):
    _fields_ = [
        ("number", ctypes.c_uint32),
        ("name", ctypes.c_char_p),
        ("kind", ctypes.c_char_p),
        ("size", ctypes.c_uint32),
        ("stored_size", ctypes.c_uint32),
        ("compressed", ctypes.c_int),
        ("offset", ctypes.c_uint64),
        ("problem", ctypes.c_char_p),
    ]


class ProgressInfo(ctypes.Structure):
    _fields_ = [
        ("entries_done", ctypes.c_uint64),
        ("entry_count", ctypes.c_uint64),
        ("stored_done", ctypes.c_uint64),
        ("stored_total", ctypes.c_uint64),
        ("content_bytes", ctypes.c_uint64),
    ]


ENTRY_CALLBACK = ctypes.CFUNCTYPE(
    ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(EntryInfo), ctypes.c_void_p, ctypes.c_size_t
)
PROGRESS_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ProgressInfo))


class EventInfo(ctypes.Structure):
    _fields_ = [
        ("kind", ctypes.c_int),
        ("entry", ctypes.c_uint32),
        ("line", ctypes.c_char_p),
        ("problem", ctypes.c_char_p),
        ("path", ctypes.c_char_p),
        ("count", ctypes.c_uint64),
        ("offset", ctypes.c_uint64),
        ("change", ctypes.c_char_p),
        ("name", ctypes.c_char_p),
        ("old_size", ctypes.c_uint64),
        ("new_size", ctypes.c_uint64),
    ]


class ImportOptions(ctypes.Structure):
    _fields_ = [("dry_run", ctypes.c_int), ("backup_dir", ctypes.c_char_p), ("force", ctypes.c_int)]


class ImportCounts(ctypes.Structure):
    _fields_ = [("replaced", ctypes.c_uint64), ("unchanged", ctypes.c_uint64), ("skipped", ctypes.c_uint64)]


EVENT_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(EventInfo))


class Callbacks(ctypes.Structure):
    _fields_ = [
        ("on_event", EVENT_CALLBACK),
        ("event_user", ctypes.c_void_p),
        ("on_progress", PROGRESS_CALLBACK),
        ("progress_user", ctypes.c_void_p),
    ]


def _library_path() -> Optional[str]:
    """DATABIN_LIBRARY, else the library beside this package, else None (the system's search)."""
    chosen = os.environ.get("DATABIN_LIBRARY")
    if chosen:
        return chosen
    name = "databin.dll" if sys.platform == "win32" else "libdatabin.so.1"
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    return beside if os.path.exists(beside) else None


def _load() -> ctypes.CDLL:
    path = _library_path()
    if path is None:
        path = "databin.dll" if sys.platform == "win32" else "libdatabin.so.1"
    lib = ctypes.CDLL(path)
    handle = ctypes.c_void_p
    status = ctypes.c_int
    size_p = ctypes.POINTER(ctypes.c_size_t)
    u64_p = ctypes.POINTER(ctypes.c_uint64)
    words = ctypes.POINTER(ctypes.c_char_p)
    declarations = {
        "databin_version": (ctypes.c_char_p, []),
        "databin_error_message": (ctypes.c_char_p, [status]),
        "databin_open": (status, [ctypes.c_char_p, ctypes.POINTER(handle)]),
        "databin_close": (None, [handle]),
        "databin_last_error": (ctypes.c_char_p, [handle]),
        "databin_entry_count": (ctypes.c_uint32, [handle]),
        "databin_entry_info": (status, [handle, ctypes.c_uint32, ctypes.POINTER(EntryInfo)]),
        "databin_read_entry": (status, [handle, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_size_t, size_p]),
        "databin_read_range": (
            status,
            [handle, ctypes.c_uint32, ctypes.c_uint64, ctypes.c_void_p, ctypes.c_size_t, size_p],
        ),
        "databin_read_selected": (
            status,
            [
                handle,
                words,
                ctypes.c_size_t,
                ENTRY_CALLBACK,
                ctypes.c_void_p,
                PROGRESS_CALLBACK,
                ctypes.c_void_p,
            ],
        ),
        "databin_verify": (status, [handle, ctypes.POINTER(Callbacks), u64_p]),
        "databin_extract": (
            status,
            [handle, ctypes.c_char_p, words, ctypes.c_size_t, ctypes.c_int, ctypes.POINTER(Callbacks), u64_p],
        ),
        "databin_find": (
            status,
            [
                handle,
                words,
                ctypes.POINTER(ctypes.c_size_t),
                ctypes.c_size_t,
                ctypes.c_int,
                words,
                ctypes.c_size_t,
                ctypes.POINTER(Callbacks),
                u64_p,
            ],
        ),
        "databin_open_update": (status, [ctypes.c_char_p, ctypes.POINTER(handle)]),
        "databin_replace": (status, [handle, ctypes.c_uint32, ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(Callbacks)]),
        "databin_import_dir": (
            status,
            [handle, ctypes.c_char_p, ctypes.POINTER(ImportOptions), ctypes.POINTER(Callbacks), ctypes.POINTER(ImportCounts)],
        ),
        "databin_compact": (status, [handle, ctypes.c_int, ctypes.c_int, ctypes.POINTER(Callbacks), u64_p]),
        "databin_diff": (
            status,
            [handle, handle, ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(Callbacks), u64_p],
        ),
    }
    for name, (restype, argtypes) in declarations.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


lib = _load()

# A bytes object of a given length, filled in place before anyone sees it (as C extensions do), so
# that an entry is decoded, or copied, once into what read() returns.
_new_bytes = ctypes.pythonapi.PyBytes_FromStringAndSize
_new_bytes.restype = ctypes.py_object
_new_bytes.argtypes = [ctypes.c_void_p, ctypes.c_ssize_t]
_bytes_address = ctypes.pythonapi.PyBytes_AsString
_bytes_address.restype = ctypes.c_void_p
_bytes_address.argtypes = [ctypes.py_object]


def unfilled_bytes(size: int) -> "tuple[bytes, int]":
    """A new bytes object of `size` bytes, not yet written, and the address of its bytes."""
    data = _new_bytes(None, size)
    return data, _bytes_address(data)


def text(raw: Optional[bytes]) -> str:
    """The library's 8-bit text as str: UTF-8, with any other byte kept as a surrogate escape."""
    return "" if raw is None else raw.decode("utf-8", "surrogateescape")
