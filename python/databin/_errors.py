"""The exceptions the package raises, each carrying the words the console tool prints."""

from __future__ import annotations

from typing import Dict, Optional, Type

from . import _native


class Error(Exception):
    """A failure of the library: ``str(error)`` is the tool's message, ``status`` its code."""

    def __init__(self, message: str, status: int) -> None:
        super().__init__(message)
        self.status = status


class NotAnArchiveError(Error):
    """The file is too short for a databin header, or its offset table runs past its end."""


class ArchiveLockedError(Error):
    """An update holds the archive, or an unfinished one of it cannot be rolled back."""


class DamagedEntryError(Error):
    """An entry's record or content is damaged; ``data`` holds the bytes that could be read."""

    def __init__(self, message: str, status: int, data: bytes = b"") -> None:
        super().__init__(message, status)
        self.data = data


class CancelledError(Error):
    """A ``progress`` callable returned False: the call stopped where it was."""


class UpdateError(Error):
    """A change to the archive failed; the archive reads as before."""


_BY_STATUS: Dict[int, Type[Error]] = {
    _native.NOT_AN_ARCHIVE: NotAnArchiveError,
    _native.ARCHIVE_LOCKED: ArchiveLockedError,
    _native.UNSETTLED: ArchiveLockedError,
    _native.DAMAGED_ENTRY: DamagedEntryError,
    _native.UPDATE_FAILED: UpdateError,
    _native.CANCELLED: CancelledError,
}


def error_for(status: int, words: Optional[str]) -> Error:
    """The exception for `status`, with the handle's words (or the status's own)."""
    if not words:
        words = _native.text(_native.lib.databin_error_message(status))
    return _BY_STATUS.get(status, Error)(words, status)
