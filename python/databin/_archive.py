"""An open archive: its entries' facts, one entry's bytes, the walk over the selected ones, and
the reading commands over it."""

from __future__ import annotations

import ctypes
import os
import queue
import threading
from typing import Callable, Iterable, Iterator, List, NamedTuple, Optional, Tuple, Union

from . import _native
from ._errors import DamagedEntryError, Error, error_for

# read_all hands entries over in batches of about a MiB (or one larger entry), so that a small
# entry costs no hand-over of its own, with a few batches ahead of the loop that takes them:
# memory stays within a few MiB, or a few entries when they are larger.
_BATCH_BYTES = 1 << 20
_BATCH_ITEMS = 256
_BATCHES_AHEAD = 4


class Entry(NamedTuple):
    """One entry's facts, as ``databin ngpcList`` shows them."""

    number: int
    name: str  #: the unpack's output name, without its folder
    kind: str  #: what its first bytes make it: "model", "companion", "dds", "tag:ABCD", "data" ...
    size: int  #: content bytes, as the record says
    stored_size: int  #: bytes it takes in the archive
    compressed: bool
    offset: int  #: where its stored bytes lie in the archive
    problem: Optional[str]  #: None, or what is wrong in the tool's words


class Change(NamedTuple):
    """An entry that differs between two archives, as ``databin ngpcDiff`` lists it."""

    number: int
    name: str  #: the unpack's name, of the new archive when both have the entry
    status: str  #: "changed", "added" or "removed"
    old_size: int  #: 0 when added
    new_size: int  #: 0 when removed


class ImportResult(NamedTuple):
    """What Archive.import_dir did with the folder's files (their names), in entry order."""

    replaced: List[str]  #: those that replaced their entry (or would, in a dry run)
    unchanged: List[str]  #: those that hold their entry's content already
    skipped: List[str]  #: those left alone: not an entry's name, no such entry, a link ...


class Progress(NamedTuple):
    """How far read_all has got."""

    entries_done: int
    entry_count: int  #: the planned entries: those selected by number, or all when patterns select
    stored_done: int
    stored_total: int
    content_bytes: int


ProgressCallback = Callable[[Progress], Optional[bool]]
Selectors = Optional[Iterable[Union[str, int]]]


def _selector_array(select: Selectors) -> "tuple[ctypes.Array, int]":
    words = [str(word).encode() for word in (select or [])]
    return (ctypes.c_char_p * max(len(words), 1))(*words), len(words)


def _progress_of(info: _native.ProgressInfo) -> Progress:
    return Progress(info.entries_done, info.entry_count, info.stored_done, info.stored_total, info.content_bytes)


def _entry(info: _native.EntryInfo) -> Entry:
    return Entry(
        info.number,
        _native.text(info.name),
        _native.text(info.kind),
        info.size,
        info.stored_size,
        bool(info.compressed),
        info.offset,
        None if info.problem is None else _native.text(info.problem),
    )


class Archive:
    """A databin archive open for reading; no update of it can begin until it is closed.

    Made by :func:`databin.open`. Reading from several threads at once is safe.
    """

    def __init__(self, path: Union[str, os.PathLike], mode: str = "r") -> None:
        if mode not in ("r", "r+"):
            raise ValueError(f'mode is "r" (read) or "r+" (update), not {mode!r}')
        self._handle = ctypes.c_void_p()
        self._walks: List[Tuple[threading.Event, threading.Thread]] = []
        self.mode = mode
        opener = _native.lib.databin_open if mode == "r" else _native.lib.databin_open_update
        status = opener(os.fsencode(path), ctypes.byref(self._handle))
        if status != _native.OK:
            words = self._last_error()
            self.close()
            raise error_for(status, words)
        self._count = _native.lib.databin_entry_count(self._handle)

    def _last_error(self) -> str:
        return _native.text(_native.lib.databin_last_error(self._handle))

    def _check(self, status: int) -> None:
        if status != _native.OK:
            raise error_for(status, self._last_error())

    def _number(self, n: int) -> int:
        if self._handle.value is None:
            raise ValueError("the archive is closed")
        if n < 0:
            n += self._count
        if not 0 <= n < self._count:
            raise IndexError(f"entry {n} is not in the archive (it has {self._count} entries)")
        return n

    def close(self) -> None:
        """Closes the archive, once any read_all still running has stopped; closing twice is harmless."""
        for stop, walk in list(self._walks):
            stop.set()
            walk.join()  # the walk uses the handle until it ends
        if self._handle.value is not None:
            _native.lib.databin_close(self._handle)
            self._handle = ctypes.c_void_p()

    def __enter__(self) -> "Archive":
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:  # noqa: BLE001 (at interpreter exit the library may be gone already)
            pass

    def __len__(self) -> int:
        return self._count

    def __getitem__(self, n: int) -> Entry:
        """Entry `n`'s facts (negative numbers count from the end). The first call reads the
        first bytes of every entry; ``problem`` tells what the record and those show."""
        info = _native.EntryInfo()
        self._check(_native.lib.databin_entry_info(self._handle, self._number(n), ctypes.byref(info)))
        return _entry(info)

    def __iter__(self) -> Iterator[Entry]:
        return (self[n] for n in range(self._count))

    def read(self, n: int) -> bytes:
        """Entry `n`'s content, inflated when stored compressed.

        Raises DamagedEntryError (its ``data`` the bytes that could be read) for a damaged entry.
        """
        n = self._number(n)
        size = ctypes.c_size_t()
        self._check(_native.lib.databin_read_entry(self._handle, n, None, 0, ctypes.byref(size)))
        data, address = _native.unfilled_bytes(size.value)
        status = _native.lib.databin_read_entry(self._handle, n, address, size.value, ctypes.byref(size))
        if size.value != len(data):  # a damaged entry gives fewer
            data = data[: size.value]
        if status == _native.DAMAGED_ENTRY:
            raise DamagedEntryError(self._last_error(), status, data)
        self._check(status)
        return data

    def read_all(
        self, select: Optional[Iterable[Union[str, int]]] = None, progress: Optional[ProgressCallback] = None
    ) -> Iterator[Tuple[Entry, bytes]]:
        """Yields (Entry, bytes) for each selected entry, in entry order, decoded on every core.

        `select` takes the tool's selector words: 18, "10-20", "kind:dds", "*.TMC" (none: every
        entry). A damaged entry is yielded with its ``problem`` set and the bytes that could be
        read. `progress` is called (on the thread that iterates) after each planned entry with a
        Progress; returning False stops the walk. Leaving the loop early stops it too.
        Raises Error for a selector that names nothing.
        """
        if self._handle.value is None:
            raise ValueError("the archive is closed")
        words = [str(word).encode() for word in (select or [])]
        handed: "queue.Queue[list]" = queue.Queue(_BATCHES_AHEAD)
        stop = threading.Event()
        walk = threading.Thread(target=self._walk, args=(words, handed, stop, progress is not None), daemon=True)
        self._walks.append((stop, walk))
        walk.start()
        try:
            while not stop.is_set():  # set by close()
                try:
                    batch = handed.get(timeout=0.05)
                except queue.Empty:
                    if not walk.is_alive() and handed.empty():
                        raise Error("the walk ended without its result", _native.INTERNAL_ERROR) from None
                    continue
                for item in batch:
                    if stop.is_set():  # closed while the loop held this batch
                        return
                    if item[0] == "entry":
                        yield item[1], item[2]
                    elif item[0] == "progress":
                        if progress is not None and progress(item[1]) is False:
                            return
                    else:
                        status, words_out = item[1], item[2]
                        if status not in (_native.OK, _native.CANCELLED):
                            raise error_for(status, words_out)
                        return
        finally:
            stop.set()
            while walk.is_alive():  # let the walk end, however far it was
                try:
                    handed.get(timeout=0.05)
                except queue.Empty:
                    pass
            walk.join()
            self._walks.remove((stop, walk))

    def _walk(self, words: List[bytes], handed: "queue.Queue[list]", stop: threading.Event, report: bool) -> None:
        """Runs the C walk on this thread, handing entries (and progress) over to the loop in batches."""
        batch: List[tuple] = []
        batch_bytes = 0

        def hand_over() -> int:
            nonlocal batch, batch_bytes
            while not stop.is_set():
                try:
                    handed.put(batch, timeout=0.05)
                    batch, batch_bytes = [], 0
                    return 0
                except queue.Full:
                    pass
            return 1

        def add(item: tuple, size: int) -> int:
            nonlocal batch_bytes
            batch.append(item)
            batch_bytes += size
            full = batch_bytes >= _BATCH_BYTES or len(batch) >= _BATCH_ITEMS
            return hand_over() if full else int(stop.is_set())

        def on_entry(_user: object, info: "ctypes._Pointer", data: int, size: int) -> int:
            try:
                return add(("entry", _entry(info.contents), ctypes.string_at(data, size)), size)
            except BaseException:  # noqa: B902 (nothing may cross the C callback)
                stop.set()
                return 1

        def on_progress(_user: object, info: "ctypes._Pointer") -> int:
            return add(("progress", _progress_of(info.contents)), 0)

        selectors = (ctypes.c_char_p * max(len(words), 1))(*words)
        entry_callback = _native.ENTRY_CALLBACK(on_entry)
        progress_callback = _native.PROGRESS_CALLBACK(on_progress if report else 0)
        status = _native.lib.databin_read_selected(
            self._handle, selectors, len(words), entry_callback, None, progress_callback, None
        )
        batch.append(("end", status, self._last_error() if status != _native.OK else ""))
        hand_over()

    def _long_call(
        self, call: Callable[["ctypes._Pointer"], int], progress: Optional[ProgressCallback]
    ) -> List[_native.EventInfo]:
        """Runs a long C call with callbacks on this thread; its events, once it succeeded (a
        damaged entry is no failure here: the events tell of it)."""
        if self._handle.value is None:
            raise ValueError("the archive is closed")
        events: List[tuple] = []
        raised: List[BaseException] = []

        def on_event(_user: object, info: "ctypes._Pointer") -> int:
            try:
                e = info.contents
                if e.kind in (_native.EVENT_ENTRY_REPLACED, _native.EVENT_ENTRY_UNCHANGED, _native.EVENT_FILE_SKIPPED):
                    events.append((e.kind, e.entry, None, _native.text(e.name), e.old_size, e.new_size))
                elif e.kind == _native.EVENT_ENTRY_DIFFERS:
                    events.append((e.kind, e.entry, _native.text(e.change), _native.text(e.name), e.old_size, e.new_size))
                else:
                    events.append((e.kind, e.entry, _native.text(e.problem), _native.text(e.path), e.count, e.offset))
                return 0
            except BaseException as error:  # noqa: B902 (nothing may cross the C callback)
                raised.append(error)
                return 1

        def on_progress(_user: object, info: "ctypes._Pointer") -> int:
            try:
                return int(progress is not None and progress(_progress_of(info.contents)) is False)
            except BaseException as error:  # noqa: B902
                raised.append(error)
                return 1

        callbacks = _native.Callbacks(
            _native.EVENT_CALLBACK(on_event), None, _native.PROGRESS_CALLBACK(on_progress if progress else 0), None
        )
        status = call(ctypes.byref(callbacks))
        if raised:
            raise raised[0]
        if status not in (_native.OK, _native.DAMAGED_ENTRY):
            raise error_for(status, self._last_error())
        return events

    def verify(self, progress: Optional[ProgressCallback] = None) -> List[Tuple[int, str]]:
        """Decodes every entry, as ``databin ngpcVerify``, writing nothing: the damaged entries'
        problems as (number, problem), in entry order (an entry may have two). Empty when all is
        sound. `progress` as in read_all; returning False raises CancelledError."""
        events = self._long_call(lambda callbacks: _native.lib.databin_verify(self._handle, callbacks, None), progress)
        return [(e[1], e[2]) for e in events if e[0] == _native.EVENT_ENTRY_FAULT]

    def extract(
        self,
        folder: Union[str, os.PathLike],
        select: Selectors = None,
        name_by_kind: bool = False,
        progress: Optional[ProgressCallback] = None,
    ) -> List[str]:
        """Writes the selected entries (none: every entry) into `folder`, made when missing, under
        the unpack's names, as ``databin ngpcExtract``; `name_by_kind` names an entry of a known
        kind NNNN.EXT. Returns the paths written, in entry order. A damaged entry is written as
        the unpack writes it (verify() names it). Raises Error when a file cannot be written."""
        words, count = _selector_array(select)
        out = os.fsencode(folder)
        events = self._long_call(
            lambda callbacks: _native.lib.databin_extract(
                self._handle, out, words, count, int(name_by_kind), callbacks, None
            ),
            progress,
        )
        return [e[3] for e in events if e[0] == _native.EVENT_ENTRY_WRITTEN]

    def find(
        self,
        *needles: Union[str, bytes],
        ignore_case: bool = False,
        utf16: bool = False,
        select: Selectors = None,
        progress: Optional[ProgressCallback] = None,
    ) -> List[Tuple[int, int, int]]:
        """Searches the decoded entries for any of the needles (str as UTF-8, or bytes), as
        ``databin ngpcFind``: (number, match count, first match's offset) for each entry that
        holds one, in entry order. `ignore_case`: ASCII letters match either case; `utf16`: also
        the UTF-16LE form of each needle."""
        raw = [n.encode() if isinstance(n, str) else bytes(n) for n in needles]
        if not raw or not all(raw):
            raise ValueError("find needs at least one needle, and none empty")
        needle_array = (ctypes.c_char_p * len(raw))(*raw)
        sizes = (ctypes.c_size_t * len(raw))(*[len(n) for n in raw])
        words, count = _selector_array(select)
        options = (_native.FIND_IGNORE_CASE if ignore_case else 0) | (_native.FIND_UTF16 if utf16 else 0)
        events = self._long_call(
            lambda callbacks: _native.lib.databin_find(
                self._handle, needle_array, sizes, len(raw), options, words, count, callbacks, None
            ),
            progress,
        )
        return [(e[1], e[4], e[5]) for e in events if e[0] == _native.EVENT_ENTRY_FOUND]

    def diff(
        self,
        new: "Archive",
        extract: Optional[Union[str, os.PathLike]] = None,
        force: bool = False,
        progress: Optional[ProgressCallback] = None,
    ) -> List[Change]:
        """Compares this archive, the old one, with `new` entry by entry, as ``databin ngpcDiff``:
        the entries that differ, in entry order. With `extract`, the changed and added entries go
        into that folder as a mod folder (one that holds files already only with `force`)."""
        out = None if extract is None else os.fsencode(extract)
        events = self._long_call(
            lambda callbacks: _native.lib.databin_diff(self._handle, new._handle, out, int(force), callbacks, None),
            progress,
        )
        return [Change(e[1], e[3], e[2], e[4], e[5]) for e in events if e[0] == _native.EVENT_ENTRY_DIFFERS]

    def replace(self, n: int, data: bytes, progress: Optional[ProgressCallback] = None) -> None:
        """Makes `data` the content of entry `n`, as ``databin ngpcImport`` does with a file: in
        place when the entry ends the archive, else appended, crash-safe (an update cut short is
        rolled back by the next one). Needs ``open(path, "r+")``. On failure the archive reads as
        before and UpdateError (or another Error) is raised."""
        content = bytes(data)
        self._long_call(
            lambda callbacks: _native.lib.databin_replace(self._handle, n, content, len(content), callbacks), progress
        )

    def import_dir(
        self,
        folder: Union[str, os.PathLike],
        dry_run: bool = False,
        backup: Optional[Union[str, os.PathLike]] = None,
        force: bool = False,
        progress: Optional[ProgressCallback] = None,
    ) -> ImportResult:
        """Puts every edited file of `folder` (named as the unpack names entries) back in one
        update, as ``databin ngpcImportDir``; `backup` receives the replaced entries first. Needs
        ``open(path, "r+")``."""
        options = _native.ImportOptions(int(dry_run), None if backup is None else os.fsencode(backup), int(force))
        out = os.fsencode(folder)
        events = self._long_call(
            lambda callbacks: _native.lib.databin_import_dir(self._handle, out, ctypes.byref(options), callbacks, None),
            progress,
        )
        names = {kind: [e[3] for e in events if e[0] == kind] for kind in (
            _native.EVENT_ENTRY_REPLACED, _native.EVENT_ENTRY_UNCHANGED, _native.EVENT_FILE_SKIPPED)}
        return ImportResult(names[_native.EVENT_ENTRY_REPLACED], names[_native.EVENT_ENTRY_UNCHANGED],
                            names[_native.EVENT_FILE_SKIPPED])

    def compact(self, force: bool = False, dry_run: bool = False, progress: Optional[ProgressCallback] = None) -> int:
        """Rewrites the archive without the bytes no entry uses, as ``databin ngpcCompact``; the bytes
        reclaimed (or that would be, with `dry_run`). Needs ``open(path, "r+")``."""
        reclaimed = ctypes.c_uint64()
        self._long_call(
            lambda callbacks: _native.lib.databin_compact(
                self._handle, int(force), int(dry_run), callbacks, ctypes.byref(reclaimed)
            ),
            progress,
        )
        return reclaimed.value


def diff(
    old: Union[str, os.PathLike],
    new: Union[str, os.PathLike],
    extract: Optional[Union[str, os.PathLike]] = None,
    force: bool = False,
    progress: Optional[ProgressCallback] = None,
) -> List[Change]:
    """Compares the archives at `old` and `new` entry by entry (see Archive.diff)."""
    with Archive(old) as old_archive, Archive(new) as new_archive:
        return old_archive.diff(new_archive, extract, force, progress)


def open(path: Union[str, os.PathLike], mode: str = "r") -> Archive:  # noqa: A001 (as zipfile.ZipFile)
    """Opens the archive at `path` for reading (mode "r"), as the tool's reading commands do:
    waits for an update that holds it and rolls back one that was cut short. Use it in a ``with``
    block. Mode "r+" opens it for replace(), import_dir() and compact() instead: each takes the
    archive's lock and journal for its own update, as the commands do, and reading entries needs
    mode "r".

    Raises Error (can't open), NotAnArchiveError or ArchiveLockedError with the tool's words.
    """
    return Archive(path, mode)
