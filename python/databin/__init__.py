"""Read a game's databin archive from Python: the facts and contents of its entries, and the
tool's commands over it (verify, extract, find, diff; replace, import_dir, compact).

    import databin
    with databin.open("data.bin") as archive:
        for entry, data in archive.read_all(select=["kind:model"]):
            print(entry.name, len(data))

Pure Python over the databin shared library (found beside this package, or at DATABIN_LIBRARY).
Nothing here prints; failures raise databin.Error or a subclass carrying the tool's words.
"""

from __future__ import annotations

from . import _native
from ._archive import Archive, Change, Entry, ImportResult, Progress, diff, open
from ._errors import ArchiveLockedError, CancelledError, DamagedEntryError, Error, NotAnArchiveError, UpdateError

__version__: str = _native.text(_native.lib.databin_version())

__all__ = [
    "Archive",
    "ArchiveLockedError",
    "CancelledError",
    "Change",
    "DamagedEntryError",
    "Entry",
    "Error",
    "ImportResult",
    "NotAnArchiveError",
    "Progress",
    "UpdateError",
    "__version__",
    "diff",
    "open",
]
