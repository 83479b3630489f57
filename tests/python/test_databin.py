"""The Python package at its boundary with the library: types, errors, ownership, threads and
callbacks, and its agreement with the tool on the same archives (ngpcList --json, ngpcUnpack,
ngpcVerify). Run by ctest with PYTHONPATH at build/python and the tool in DATABIN_EXE."""

import fcntl
import json
import os
import shutil
import subprocess
import threading
from pathlib import Path

import pytest

import databin

TOOL = os.environ["DATABIN_EXE"]
MAKE_SAMPLE = os.environ["DATABIN_MAKE_SAMPLE"]


def tool(*words, cwd=None):
    return subprocess.run([TOOL, *words], cwd=cwd, capture_output=True, check=True, text=True).stdout


@pytest.fixture(scope="module")
def sample(tmp_path_factory):
    path = tmp_path_factory.mktemp("sample") / "sample.databin"
    subprocess.run([MAKE_SAMPLE, str(path), "200"], check=True, capture_output=True)
    return path


@pytest.fixture
def truncated(sample, tmp_path):
    """The sample without its last 5000 bytes: its last entries run past the end."""
    path = tmp_path / "truncated.databin"
    path.write_bytes(sample.read_bytes()[:-5000])
    return path


def test_version_is_the_tools(sample):
    assert tool("--version").split() == ["databin", databin.__version__]


def test_entries_are_those_ngpclist_json_shows(sample):
    listed = json.loads(tool("ngpcList", str(sample), "--json"))["entries"]
    with databin.open(sample) as archive:
        entries = list(archive)
        assert len(archive) == len(listed)
        assert archive[-1] == entries[-1]
    for entry, row in zip(entries, listed):
        assert (entry.number, entry.name, entry.kind, entry.size, entry.stored_size, entry.offset) == (
            row["entry"], row["name"], row["kind"], row["size"], row["storedSize"], row["dataPos"])
        assert entry.compressed == (row["method"] == "zlib")
        assert entry.problem is None
    assert {"model", "companion"} <= {entry.kind for entry in entries}


def test_read_all_gives_the_unpacks_files_in_entry_order(sample, tmp_path):
    shutil.copy(sample, tmp_path / "a.databin")
    tool("ngpcUnpack", "a.databin", cwd=tmp_path)
    with databin.open(sample) as archive:
        numbers = []
        for entry, data in archive.read_all():
            assert data == (tmp_path / "_outData" / entry.name).read_bytes()
            assert data == archive.read(entry.number)  # a read beside the walk
            numbers.append(entry.number)
        assert numbers == list(range(len(archive)))


@pytest.mark.parametrize("words", [["3-5"], [7, "kind:model"], ["*.TMC"], ["kind:companion", "0"]])
def test_selection_takes_the_tools_selector_words(sample, words):
    with databin.open(sample) as archive:
        wanted = {n for word in words if str(word)[0].isdigit() for n in _numbers(str(word))}
        for word in words:
            if str(word).startswith("kind:"):
                wanted |= {e.number for e in archive if e.kind == str(word)[5:]}
            elif str(word).startswith("*"):
                wanted |= {e.number for e in archive if e.name.endswith(str(word)[1:])}
        assert [entry.number for entry, _ in archive.read_all(select=words)] == sorted(wanted)


def _numbers(word):
    first, _, last = word.partition("-")
    return range(int(first), int(last or first) + 1)


def test_damaged_entries_carry_the_tools_words(truncated):
    verify = subprocess.run([TOOL, "ngpcVerify", str(truncated)], capture_output=True, text=True).stdout
    lines = [line[len("ERROR!! "):] for line in verify.splitlines() if line.startswith("ERROR!! Entry ")]
    assert lines
    with databin.open(truncated) as archive:
        walked = {entry.number: (entry, data) for entry, data in archive.read_all()}
        assert len(walked) == len(archive)
        problems = [entry.problem for entry, _ in walked.values() if entry.problem]
        assert "\n".join(problems).splitlines() == lines
        damaged = next(n for n, (entry, _) in walked.items() if entry.problem)
        with pytest.raises(databin.DamagedEntryError) as raised:
            archive.read(damaged)
        assert str(raised.value) == walked[damaged][0].problem
        assert raised.value.data == walked[damaged][1]
        assert archive[damaged].problem is not None


def test_failures_raise_the_tools_words(sample, tmp_path):
    with pytest.raises(databin.Error) as raised:
        databin.open(tmp_path / "missing.databin")
    assert str(raised.value) == f"Can't open the databin file {tmp_path / 'missing.databin'}"
    (tmp_path / "short").write_bytes(b"0123456789")
    with pytest.raises(databin.NotAnArchiveError, match=r"short is 10 bytes, too short to be a databin file\.$"):
        databin.open(tmp_path / "short")
    with databin.open(sample) as archive:
        with pytest.raises(databin.Error, match='"5-3" is no entry number, range, pattern or kind'):
            list(archive.read_all(select=["5-3"]))
        with pytest.raises(IndexError):
            archive[len(archive)]
        with pytest.raises(IndexError):
            archive.read(-len(archive) - 1)
    with pytest.raises(ValueError):
        archive.read(0)  # closed


def test_an_archive_an_update_holds_is_locked(sample, monkeypatch):
    monkeypatch.setenv("DATABIN_TEST_LOCK_WAIT_MS", "50")
    with open(sample, "rb") as held:
        fcntl.flock(held, fcntl.LOCK_EX)  # as an update holds it
        with pytest.raises(databin.ArchiveLockedError, match="is being updated; try again once the update is done"):
            databin.open(sample)


def test_cancelling_stops_the_walk_and_leaves_the_archive_usable(sample):
    with databin.open(sample) as archive:
        seen = []
        for entry, _ in archive.read_all():
            seen.append(entry.number)
            if entry.number == 2:
                break
        assert seen == [0, 1, 2]
        reports = []
        got = list(archive.read_all(progress=lambda p: reports.append(p) or p.entries_done < 4))
        assert [entry.number for entry, _ in got] == [0, 1, 2, 3]
        assert reports[-1].entries_done == 4 and reports[-1].entry_count == len(archive)
        assert len(list(archive.read_all(select=["0-9"]))) == 10


def test_reading_from_several_threads_at_once(sample):
    with databin.open(sample) as archive:
        expected = [archive.read(n) for n in range(len(archive))]
        results = {}

        def read_every_entry(slot):
            results[slot] = [data for _, data in archive.read_all()] == expected and all(
                archive.read(n) == expected[n] for n in range(len(archive)))

        threads = [threading.Thread(target=read_every_entry, args=(slot,)) for slot in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        assert results == {slot: True for slot in range(4)}


def test_verify_names_what_ngpcverify_names(sample, truncated):
    with databin.open(sample) as archive:
        assert archive.verify() == []
    printed = subprocess.run([TOOL, "ngpcVerify", str(truncated)], capture_output=True, text=True).stdout
    lines = [line for line in printed.splitlines() if line.startswith("ERROR!! Entry ")]
    with databin.open(truncated) as archive:
        problems = archive.verify()
    assert [f"ERROR!! Entry {n}: {problem}" for n, problem in problems] == lines


@pytest.mark.parametrize("words", [[], ["3-5", "kind:model"]])
def test_extract_writes_what_ngpcextract_writes(sample, tmp_path, words):
    tool("ngpcExtract", str(sample), "by-tool", *words, "--name-by-kind", cwd=tmp_path)
    with databin.open(sample) as archive:
        written = archive.extract(tmp_path / "by-package", select=words, name_by_kind=True)
    expected = sorted(p.name for p in (tmp_path / "by-tool").iterdir())
    assert sorted(Path(p).name for p in written) == expected
    assert all(Path(p).parent == tmp_path / "by-package" for p in written)
    for name in expected:
        assert (tmp_path / "by-package" / name).read_bytes() == (tmp_path / "by-tool" / name).read_bytes()


def test_extract_failures_and_cancelling(sample, tmp_path):
    (tmp_path / "a file").write_bytes(b"")
    with databin.open(sample) as archive:
        with pytest.raises(databin.Error, match="Can't create the output directory .*a file"):
            archive.extract(tmp_path / "a file")
        with pytest.raises(databin.CancelledError):
            archive.extract(tmp_path / "some", progress=lambda p: p.entries_done < 3)
        assert len(list((tmp_path / "some").iterdir())) < len(archive)
        assert archive.extract(tmp_path / "none", select=["*.nothing"]) == []
        assert not (tmp_path / "none").exists()


def test_find_agrees_with_ngpcfind(sample):
    with databin.open(sample) as archive:
        needle = archive.read(3)[:8]
        found = archive.find(needle, select=["0-50"])
        assert (3, found[[n for n, _, _ in found].index(3)][1], 0) in found
        printed = tool("ngpcFind", str(sample), "--hex", needle.hex(), "--in", "0-50", "--json")
        assert found == [(e["entry"], e["matches"], e["firstMatch"]) for e in json.loads(printed)["entries"]]
        assert archive.find("NO SUCH TEXT ANYWHERE") == []
        with pytest.raises(ValueError):
            archive.find("")


def test_diff_lists_what_ngpcdiff_lists(sample, tmp_path):
    edited = tmp_path / "edited.databin"
    shutil.copy(sample, edited)
    (tmp_path / "new.dat").write_bytes(b"a new entry 5")
    tool("ngpcImport", "new.dat", "edited.databin", "5", cwd=tmp_path)
    assert databin.diff(sample, sample) == []
    changes = databin.diff(sample, edited, extract=tmp_path / "mod")
    listed = json.loads(subprocess.run([TOOL, "ngpcDiff", str(sample), str(edited), "--json"],
                                       capture_output=True, text=True).stdout)["entries"]
    assert [tuple(c) for c in changes] == [
        (e["entry"], e["name"], e["change"], e["oldSize"], e["newSize"]) for e in listed]
    assert changes[0][:3] == (5, changes[0].name, "changed") and changes[0].new_size == 13
    assert (tmp_path / "mod" / changes[0].name).read_bytes() == b"a new entry 5"
    with pytest.raises(databin.Error, match="already holds files"):
        databin.diff(sample, edited, extract=tmp_path / "mod")
    assert databin.diff(sample, edited, extract=tmp_path / "mod", force=True) == changes


def test_updates_do_what_the_writing_commands_do(sample, tmp_path):
    ours, theirs = tmp_path / "ours.databin", tmp_path / "theirs.databin"
    shutil.copy(sample, ours)
    shutil.copy(sample, theirs)
    with databin.open(sample) as archive:
        mod = tmp_path / "mod"
        first, second = archive.extract(mod, select=["3-4"])
    Path(second).write_bytes(b"edited")
    (tmp_path / "new.dat").write_bytes(b"new bytes")
    for words in (["ngpcImport", "new.dat", "theirs.databin", "5"], ["ngpcImportDir", "mod", "theirs.databin"],
                  ["ngpcCompact", "theirs.databin"]):
        tool(*words, cwd=tmp_path)
    with databin.open(ours, "r+") as archive:
        assert len(archive) == 200
        with pytest.raises(databin.Error, match="not open for reading"):
            archive.read(0)
        archive.replace(5, b"new bytes")
        with pytest.raises(databin.Error, match="destFileId 999 is too big"):
            archive.replace(999, b"x")
        name = Path(second).name
        assert archive.import_dir(mod, dry_run=True) == ([name], [Path(first).name], [])
        assert archive.import_dir(mod, backup=tmp_path / "undo").replaced == [name]
        assert (tmp_path / "undo" / name).exists()
        assert archive.compact(dry_run=True) == archive.compact() > 0
    assert ours.read_bytes() == theirs.read_bytes()
    with databin.open(sample) as archive:
        with pytest.raises(databin.Error, match="not open for updates"):
            archive.compact()


def test_nothing_is_printed(sample, truncated, capfd, tmp_path):
    with databin.open(truncated) as archive:
        for _ in archive.read_all():
            pass
        archive.verify()
        archive.extract(tmp_path / "out")
        with pytest.raises(databin.DamagedEntryError):
            archive.read(len(archive) - 1)
    with pytest.raises(databin.Error):
        databin.open(sample.parent / "missing")
    assert capfd.readouterr() == ("", "")


def test_closing_during_a_walk_stops_it_first(sample):
    archive = databin.open(sample)
    walk = archive.read_all()
    next(walk)
    archive.close()
    with pytest.raises(StopIteration):
        next(walk)
    with pytest.raises(ValueError):
        list(archive.read_all())
