#!/usr/bin/env python3
"""Times `databin ngpcUnpack` against common zip extractors on the same deflate streams,
`databin ngpcImport` against zlib compressors, `databin ngpcCompact` against copying the archive,
and the Windows build's decoding under Wine against the Linux build's, and prints Markdown tables.

Run through ./scripts/bench, which builds the tool and the benchmark programs first.
Every command runs once per round, rounds interleaved (the order rotates each round), on a
warm page cache, each in a fresh empty folder; medians and min..max are reported.
"""
import argparse
import datetime
import json
import os
import platform
import random
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile
from dataclasses import dataclass, field

MIB = 1 << 20
RSS_SLACK = 16 * MIB  # peak RSS may exceed the largest storedSize + largest size by this much
TIE = 1.1  # ratios under this are within the noise of a shared machine
PURE_DECODE = "floor: libdeflate pure decode"

# Targets: (what, corpus) -> bound.
UNPACK_VS_PEERS = {"small": 1.4, "large": 1.6}  # databin at least this much faster than the fastest peer
UNPACK_VS_FLOOR = {"large": 1.4}  # databin within this of cp -r + pure decode
# The default thread count against DATABIN_THREADS=1: at least this much faster.
THREADS_VS_ONE = {"small": 1.3, "large": 1.5}
UNPACK_VS_BSDTAR = {"large": 2.8}  # databin on every core against bsdtar: at least this much faster
# Peak RSS of every reading command (unpack, verify, extract), whatever the entries' sizes and
# the thread count here: a constant.
READ_RSS_CAP = 128 * MIB
BOMB_MEBIBYTES = 4095  # make_bench_corpus bomb: its middle entry
ONE_THREAD = "databin ngpcUnpack, DATABIN_THREADS=1"
IMPORT_VS_PIGZ = 1.1  # databin import within this of pigz -p 1
IMPORT_DIR_VS_IMPORTS = 2.5  # one ngpcImportDir at least this much faster than one ngpcImport per file
IMPORT_DIR_FILES = 200
IMPORT_DIR_FILE_SIZE = 256 * 1024
# Mods: ngpcDiff of `large` against a copy with the folder import's 200 entries changed, within
# this of ngpcVerify of both run one after the other; ngpcImportDir --backup of the 200 files
# within this of the same import without it.
DIFF_VS_VERIFY_BOTH = 1.2
BACKUP_VS_PLAIN = 1.3
WINE_VS_LINUX = 1.15  # databin.exe under Wine within this of the Linux build's user CPU time
WINE_CORPUS = "bulk"
COMPACT_VS_CP = 1.5  # databin ngpcCompact within this of cp of the archive
COMPACT_CORPUS = "large"
COMPACT_IMPORTS = 200
# The reading commands against the unpack's wall time on one corpus: at most this share of it.
READ_SIDE_VS_UNPACK = {"ngpcList": 1 / 20, "ngpcList --kinds": 1 / 20, "ngpcVerify": 0.7,
                       "ngpcExtract of one entry": 1 / 50, "ngpcFind of one needle": 0.7}
# A file close made slow as on Windows, where an antivirus filter scans each written file when it
# is closed: the unpack of `large` with a close delay of d ms, closed on the pool, against the same
# unpack without the delay, at most this much slower.
SLOW_CLOSE_VS_PLAIN = {1.0: 1.3, 5.0: 2.0}
# Without a delay, the pool's speed against closing on the writing thread's: no slower (ratio of
# wall times, the writing thread's over the pool's).
POOL_VS_NO_POOL = 0.97
CLOSE_CORPUS = "large"
WINE_CLOSE_CORPUS = "many"
# ngpcFind against what a user does without it: the unpack, then grep -r -l over _outData/.
FIND_NEEDLE = "camera"
FIND_VS_UNPACK_AND_GREP = 0.5
# The Python package's walk over every entry against ngpcVerify (the same reads and decodes, in C++
# alone), and what reading one entry adds to its decode, in seconds.
PYTHON_READ_ALL_VS_VERIFY = 1.3
PYTHON_READ_OVERHEAD = 0.002
# ngpcFind of many needles (FIND_NEEDLE and made-up words) against one: at most this many times its wall time.
FIND_MANY_NEEDLES = {1000: 2.0, 20000: None}


@dataclass
class Command:
    name: str
    argv: list
    kind: str  # "tool", "peer" or "floor"
    stdout_to: str = None  # file name in the run folder, else /dev/null
    before: callable = None  # prepares the fresh run folder (not timed)
    check: callable = None  # verifies the run folder after a run; returns an error or None
    own_seconds: callable = None  # reads the run folder for the (wall, CPU) seconds the command measured itself


@dataclass
class Sample:
    wall: float
    cpu: float  # user + sys
    rss_kib: int
    user: float


@dataclass
class Result:
    command: Command
    samples: list = field(default_factory=list)

    def median(self, attribute):
        return statistics.median(getattr(s, attribute) for s in self.samples)

    def spread(self, attribute):
        values = [getattr(s, attribute) for s in self.samples]
        return min(values), max(values)


def run_quiet(argv, cwd=None):
    return subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)


def fresh_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def timed_run(command, run_dir, time_file):
    """Runs one command in `run_dir` under /usr/bin/time; returns a Sample."""
    out = open(os.path.join(run_dir, command.stdout_to), "wb") if command.stdout_to else subprocess.DEVNULL
    argv = ["/usr/bin/time", "-f", "%U %S %M", "-o", time_file] + command.argv
    try:
        start = time.perf_counter()
        proc = subprocess.run(argv, cwd=run_dir, stdout=out, stderr=subprocess.PIPE, check=False)
        wall = time.perf_counter() - start
    finally:
        if command.stdout_to:
            out.close()
    if proc.returncode != 0:
        sys.exit(f"{command.name} failed ({proc.returncode}): {proc.stderr.decode(errors='replace')}")
    user, system, rss = open(time_file).read().split()[-3:]
    user = float(user)
    cpu = user + float(system)
    if command.own_seconds:
        wall, cpu = command.own_seconds(run_dir)
        user = cpu
    return Sample(wall, cpu, int(rss), user)


def run_rounds(commands, rounds, work):
    """Runs every command once per round, rotating the order; returns {name: Result}."""
    results = {c.name: Result(c) for c in commands}
    run_dir = os.path.join(work, "run")
    time_file = os.path.join(work, "time.txt")
    for r in range(rounds):
        order = commands[r % len(commands):] + commands[:r % len(commands)]
        for command in order:
            fresh_dir(run_dir)
            if command.before:
                command.before(run_dir)
            os.sync()  # no dirty pages left over from the last run to be written back meanwhile
            sample = timed_run(command, run_dir, time_file)
            if command.check:
                error = command.check(run_dir)
                if error:
                    sys.exit(f"{command.name}: {error}")
            results[command.name].samples.append(sample)
        print(f"  round {r + 1}/{rounds} done, load average {os.getloadavg()[0]:.1f}", file=sys.stderr)
    shutil.rmtree(run_dir, ignore_errors=True)
    return results


# ---- trees -------------------------------------------------------------------------------------

def tree_summary(root):
    """(file count, total bytes) of the regular files under `root`."""
    count = total = 0
    for folder, _, files in os.walk(root):
        for name in files:
            count += 1
            total += os.path.getsize(os.path.join(folder, name))
    return count, total


def compare_trees(expected_root, actual_root):
    """None when both trees hold the same files with the same bytes, else what differs."""
    def listing(root):
        return sorted(os.path.relpath(os.path.join(folder, name), root)
                      for folder, _, files in os.walk(root) for name in files)
    expected, actual = listing(expected_root), listing(actual_root)
    if expected != actual:
        missing = sorted(set(expected) - set(actual))[:3]
        extra = sorted(set(actual) - set(expected))[:3]
        return f"file lists differ (missing {missing}, unexpected {extra})"
    for name in expected:
        with open(os.path.join(expected_root, name), "rb") as a, open(os.path.join(actual_root, name), "rb") as b:
            while True:
                chunk_a, chunk_b = a.read(MIB), b.read(MIB)
                if chunk_a != chunk_b:
                    return f"{name} differs"
                if not chunk_a:
                    break
    return None


# ---- corpora -----------------------------------------------------------------------------------

@dataclass
class Corpus:
    name: str
    folder: str
    archive: str
    zip: str
    entries: list  # dicts from entries.tsv


def load_corpus(name, data_dir, bin_dir):
    folder = os.path.join(data_dir, name)
    stamp = os.path.join(folder, "complete")
    generator = os.path.join(bin_dir, "bench", "make_bench_corpus")
    if not os.path.exists(stamp) or os.path.getmtime(stamp) < os.path.getmtime(generator):
        print(f"Generating the {name} corpus in {folder} ...", file=sys.stderr)
        fresh_dir(folder)
        subprocess.run([generator, "unpack", name, folder], stdout=sys.stderr, check=True)
        open(stamp, "w").close()
    with open(os.path.join(folder, "entries.tsv")) as tsv:
        header = tsv.readline().split()
        entries = [dict(zip(header, line.split())) for line in tsv]
    for entry in entries:
        for key in ("storedSize", "size"):
            entry[key] = int(entry[key])
    return Corpus(name, folder, os.path.join(folder, "archive.databin"), os.path.join(folder, "archive.zip"), entries)


# ---- unpack benchmark --------------------------------------------------------------------------

def unpack_commands(corpus, databin, variants, reference_root, expected):
    def same_work(run_dir):
        got = tree_summary(os.path.join(run_dir, "_outData"))
        return None if got == expected else f"wrote {got[0]} files, {got[1]} bytes; expected {expected}"

    def copied(run_dir):
        got = tree_summary(os.path.join(run_dir, "copy"))
        return None if got == expected else f"copied {got}; expected {expected}"

    python_extract = "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall()"
    variant_commands = [Command(f"{label} ngpcUnpack", [binary, "ngpcUnpack", corpus.archive], "variant",
                                check=same_work) for label, binary in variants]
    return [
        Command("databin ngpcUnpack", [databin, "ngpcUnpack", corpus.archive], "tool", check=same_work),
        Command(ONE_THREAD, ["env", "DATABIN_THREADS=1", databin, "ngpcUnpack", corpus.archive], "variant",
                check=same_work),
        Command("databin ngpcVerify", [databin, "ngpcVerify", corpus.archive], "variant"),
        Command("databin ngpcVerify, DATABIN_THREADS=1", ["env", "DATABIN_THREADS=1", databin, "ngpcVerify",
                                                          corpus.archive], "variant"),
    ] + variant_commands + [
        Command("unzip -qo", ["unzip", "-qo", corpus.zip], "peer", check=same_work),
        Command("bsdtar -xf", ["bsdtar", "-xf", corpus.zip], "peer", check=same_work),
        Command("7zz x", ["7zz", "x", "-y", "-bd", "-bso0", "-bsp0", corpus.zip], "peer", check=same_work),
        Command("python3 zipfile", [sys.executable, "-c", python_extract, corpus.zip], "peer", check=same_work),
        Command("floor: cat archive", ["cat", corpus.archive], "floor"),
        Command("floor: cp -r tree", ["cp", "-r", reference_root, "copy"], "floor", check=copied),
    ]


def verify_unpack(corpus, databin, work):
    """Extracts the zip (CRC-checked) as the reference tree and checks the tool's output against it."""
    reference_root = extract_reference(corpus, work)
    check_unpack("databin", [databin, "ngpcUnpack", corpus.archive], corpus, reference_root, work)
    return reference_root


def extract_reference(corpus, work):
    """Extracts the zip (CRC-checked) into a fresh folder; returns its _outData."""
    reference = os.path.join(work, "reference")
    fresh_dir(reference)
    with zipfile.ZipFile(corpus.zip) as archive:
        archive.extractall(reference)
    return os.path.join(reference, "_outData")


def check_unpack(label, argv, corpus, reference_root, work):
    """Runs an unpack (`argv`) in a fresh folder; exits unless it wrote the reference tree and only progress lines."""
    check_dir = os.path.join(work, "check")
    fresh_dir(check_dir)
    run = run_quiet(argv, cwd=check_dir)
    errors = [line for line in run.stdout.splitlines() if not line.startswith("---Unpacked DataFile Count: ")]
    if run.returncode != 0 or errors:
        sys.exit(f"{label} reported: {errors[:3]}")
    difference = compare_trees(reference_root, os.path.join(check_dir, "_outData"))
    if difference:
        sys.exit(f"{label}'s output differs from the zip's content: {difference}")
    shutil.rmtree(check_dir)
    print(f"  verified: {label}'s output equals the zip's content ({len(corpus.entries)} files)", file=sys.stderr)


def pure_decode_command(bin_dir, corpus):
    """libdeflate decoding every compressed entry in memory; its times are what it reports, decoding only."""
    program = os.path.join(bin_dir, "bench", "pure_decode")
    if not os.path.exists(program):
        return []

    def decode_seconds(run_dir):
        report = dict(field.split("=") for field in open(os.path.join(run_dir, "decode.txt")).read().split())
        return float(report["seconds"]), float(report["cpu_seconds"])

    return [Command(PURE_DECODE, [program, corpus.archive, os.path.join(corpus.folder, "entries.tsv")], "floor",
                    stdout_to="decode.txt", own_seconds=decode_seconds)]


def bench_unpack(corpus, args, databin, work):
    stored = os.path.getsize(corpus.archive)
    decoded = sum(e["size"] for e in corpus.entries)
    compressed = sum(e["method"] == "deflate" for e in corpus.entries)
    print(f"\n### Unpack, `{corpus.name}` corpus\n")
    print(f"{len(corpus.entries)} entries ({compressed} compressed), {decoded / 1e6:.1f} MB decoded, "
          f"archive {stored / 1e6:.1f} MB, zip {os.path.getsize(corpus.zip) / 1e6:.1f} MB; "
          f"{args.rounds} rounds, load average at start {os.getloadavg()[0]:.1f}.\n")
    reference_root = verify_unpack(corpus, databin, work)
    expected = tree_summary(reference_root)
    commands = unpack_commands(corpus, databin, args.variant, reference_root, expected)
    commands += pure_decode_command(args.build_dir, corpus)
    results = run_rounds(commands, args.rounds, work)
    shutil.rmtree(os.path.dirname(reference_root), ignore_errors=True)

    tool = results["databin ngpcUnpack"]
    print_table(results, tool)
    tool_wall = tool.median("wall")
    verdicts = []
    peers = [r for r in results.values() if r.command.kind == "peer"]
    fastest = min(peers, key=lambda r: r.median("wall"))
    speedup = fastest.median("wall") / tool_wall
    if corpus.name in UNPACK_VS_PEERS:
        verdicts.append(verdict(f"databin vs the fastest peer ({fastest.command.name}): {speedup:.2f}x faster",
                                speedup >= UNPACK_VS_PEERS[corpus.name], f">= {UNPACK_VS_PEERS[corpus.name]}x"))
    if PURE_DECODE in results:
        floor = results["floor: cp -r tree"].median("wall") + results[PURE_DECODE].median("wall")
        print(f"| floor: cp -r + pure decode | {floor:.3f} | | | {floor / tool_wall:.2f} | |")
        ratio = tool_wall / floor
        if corpus.name in UNPACK_VS_FLOOR:
            verdicts.append(verdict(f"databin vs cp -r + pure decode: {ratio:.2f}x the floor",
                                    ratio <= UNPACK_VS_FLOOR[corpus.name], f"<= {UNPACK_VS_FLOOR[corpus.name]}x"))
        else:
            verdicts.append(f"databin vs cp -r + pure decode: {ratio:.2f}x the floor")
    one_thread = results[ONE_THREAD]
    threads_speedup = one_thread.median("wall") / tool_wall
    text = f"default threads ({os.cpu_count()} here) vs DATABIN_THREADS=1: {threads_speedup:.2f}x faster"
    verdicts.append(verdict(text, threads_speedup >= THREADS_VS_ONE[corpus.name], f">= {THREADS_VS_ONE[corpus.name]}x")
                    if corpus.name in THREADS_VS_ONE else text)
    if corpus.name in UNPACK_VS_BSDTAR and "bsdtar -xf" in results:
        vs_bsdtar = results["bsdtar -xf"].median("wall") / tool_wall
        verdicts.append(verdict(f"databin vs bsdtar: {vs_bsdtar:.2f}x faster", vs_bsdtar >= UNPACK_VS_BSDTAR[corpus.name],
                                f">= {UNPACK_VS_BSDTAR[corpus.name]}x"))
    peak = max(s.rss_kib for s in tool.samples) * 1024
    verdicts.append(verdict(f"databin peak RSS {peak / MIB:.1f} MiB", peak <= READ_RSS_CAP,
                            f"<= {READ_RSS_CAP // MIB} MiB"))
    bound = max(e["storedSize"] for e in corpus.entries) + max(e["size"] for e in corpus.entries) + RSS_SLACK
    peak = max(s.rss_kib for s in one_thread.samples) * 1024
    verdicts.append(verdict(f"one thread: peak RSS {peak / MIB:.1f} MiB, bound (largest storedSize + largest size "
                            f"+ 16 MiB) {bound / MIB:.1f} MiB", peak <= bound, "under the bound"))
    print()
    for line in verdicts:
        print(f"- {line}")
    print(f"\nLoad average at the end: {os.getloadavg()[0]:.1f}.")


def verdict(text, met, target):
    return f"{text} (target {target}): {'met' if met else 'MISSED'}"


def print_table(results, tool):
    """One row per command: medians, the wall time's spread, and ratios to the tool's medians."""
    tool_wall, tool_cpu = tool.median("wall"), tool.median("cpu")
    print("| command | wall s, median [min..max] | CPU s (user+sys) | peak RSS MiB | wall / databin's "
          "| CPU / databin's |")
    print("|---|---|---|---|---|---|")
    for result in results.values():
        low, high = result.spread("wall")
        wall, cpu = result.median("wall"), result.median("cpu")
        print(f"| {result.command.name} | {wall:.3f} [{low:.3f}..{high:.3f}] | {cpu:.2f} "
              f"| {result.median('rss_kib') / 1024:.1f} | {wall / tool_wall:.2f} | {cpu / tool_cpu:.2f} |")


# ---- import benchmark --------------------------------------------------------------------------

def bench_import(args, databin, work):
    folder = os.path.join(args.data_dir, "import")
    new_file = os.path.join(folder, "new.dat")
    target = os.path.join(folder, "target.databin")
    if not os.path.exists(os.path.join(folder, "complete")):
        fresh_dir(folder)
        subprocess.run([os.path.join(args.build_dir, "bench", "make_bench_corpus"), "import", folder],
                       stdout=sys.stderr, check=True)
        open(os.path.join(folder, "complete"), "w").close()

    def copy_target(run_dir):
        shutil.copyfile(target, os.path.join(run_dir, "target.databin"))

    # Verify first: the import must succeed and the entry must unpack to the new file.
    check_dir = os.path.join(work, "check")
    fresh_dir(check_dir)
    copy_target(check_dir)
    run = run_quiet([databin, "ngpcImport", new_file, "target.databin", "3"], cwd=check_dir)
    print("\n### Import of a 64 MiB file\n")
    if "Success!!" not in run.stdout:
        print(f"Skipped: `databin ngpcImport` is not available in this build (it printed {run.stdout!r}).")
        return
    run_quiet([databin, "ngpcUnpack", "target.databin"], cwd=check_dir)
    with open(new_file, "rb") as a, open(os.path.join(check_dir, "_outData", "0003.dat"), "rb") as b:
        if a.read() != b.read():
            sys.exit("the imported entry does not unpack to the new file")
    shutil.rmtree(check_dir)

    python_compress = ("import sys, zlib; data = open(sys.argv[1], 'rb').read(); "
                       "open(sys.argv[2], 'wb').write(zlib.compress(data, 6))")
    commands = [
        Command("databin ngpcImport", [databin, "ngpcImport", new_file, "target.databin", "3"], "tool",
                before=copy_target),
        Command("pigz -z -6 -p 1", ["pigz", "-z", "-6", "-p", "1", "-c", new_file], "peer", stdout_to="out.zz"),
        Command("python3 zlib.compress(data, 6)", [sys.executable, "-c", python_compress, new_file, "out.zz"],
                "peer"),
    ]
    print(f"{os.path.getsize(new_file) / 1e6:.1f} MB of game-like data, replacing entry 3 of an 8-entry archive; "
          f"{args.rounds} rounds, load average at start {os.getloadavg()[0]:.1f}.\n")
    results = run_rounds(commands, args.rounds, work)
    tool = results["databin ngpcImport"]
    print_table(results, tool)
    ratio = tool.median("wall") / results["pigz -z -6 -p 1"].median("wall")
    print()
    print(f"- {verdict(f'databin import vs pigz -p 1: {ratio:.2f}x its time', ratio <= IMPORT_VS_PIGZ, f'<= {IMPORT_VS_PIGZ}x')}")


# ---- compaction benchmark ---------------------------------------------------------------------

def bloated_archive(args, databin):
    """The compaction corpus's archive after COMPACT_IMPORTS appended imports; made once and kept."""
    corpus = load_corpus(COMPACT_CORPUS, args.data_dir, args.build_dir)
    folder = os.path.join(args.data_dir, "compact")
    archive = os.path.join(folder, "bloated.databin")
    stamp = os.path.join(folder, "complete")
    if os.path.exists(stamp) and os.path.getmtime(stamp) >= os.path.getmtime(corpus.archive):
        return corpus, archive
    print(f"Importing {COMPACT_IMPORTS} entries into a copy of the {corpus.name} archive ...", file=sys.stderr)
    fresh_dir(folder)
    shutil.copyfile(corpus.archive, archive)
    # Entries other than the one last in the file, so that every import appends.
    last = max(range(len(corpus.entries)), key=lambda i: int(corpus.entries[i]["dataPos"]))
    rng = random.Random(7)
    chosen = rng.sample([i for i in range(len(corpus.entries)) if i != last], COMPACT_IMPORTS)
    new_file = os.path.join(folder, "new.dat")
    for n, entry in enumerate(chosen):
        size = min(max(corpus.entries[entry]["size"], 1024), 4 * MIB)
        piece = rng.randbytes(max(size // 8, 1))
        with open(new_file, "wb") as out:
            out.write((piece * 8 + bytes([n % 256]))[:size])
        run = run_quiet([databin, "ngpcImport", new_file, archive, str(entry)], cwd=folder)
        if "Success!!" not in run.stdout:
            sys.exit(f"import {n} of entry {entry} failed: {run.stdout!r}")
    shutil.rmtree(os.path.join(folder, "_outData"), ignore_errors=True)
    os.remove(new_file)
    open(stamp, "w").close()
    return corpus, archive


def bench_compact(args, databin, work):
    corpus, bloated = bloated_archive(args, databin)
    size = os.path.getsize(bloated)
    # Verify once: the compacted archive unpacks to the very files the bloated one does.
    check_dir = os.path.join(work, "check")
    fresh_dir(check_dir)
    shutil.copyfile(bloated, os.path.join(check_dir, "archive.databin"))
    run_quiet([databin, "ngpcUnpack", "archive.databin"], cwd=check_dir)
    os.rename(os.path.join(check_dir, "_outData"), os.path.join(check_dir, "before"))
    run = run_quiet([databin, "ngpcCompact", "archive.databin"], cwd=check_dir)
    if run.returncode != 0 or not run.stdout.startswith("Compacted "):
        sys.exit(f"databin ngpcCompact failed ({run.returncode}): {run.stdout!r} {run.stderr!r}")
    compacted = os.path.getsize(os.path.join(check_dir, "archive.databin"))
    run_quiet([databin, "ngpcUnpack", "archive.databin"], cwd=check_dir)
    difference = compare_trees(os.path.join(check_dir, "before"), os.path.join(check_dir, "_outData"))
    if difference:
        sys.exit(f"the compacted archive unpacks differently: {difference}")
    shutil.rmtree(check_dir)
    print(f"  verified: the compacted archive unpacks to the same {len(corpus.entries)} files", file=sys.stderr)

    def copy_archive(run_dir):
        shutil.copyfile(bloated, os.path.join(run_dir, "archive.databin"))

    def compacted_size(run_dir):
        got = os.path.getsize(os.path.join(run_dir, "archive.databin"))
        return None if got == compacted else f"compacted to {got} bytes, expected {compacted}"

    def copied(run_dir):
        got = os.path.getsize(os.path.join(run_dir, "copy.databin"))
        return None if got == size else f"copied {got} bytes of {size}"

    commands = [
        Command("databin ngpcCompact", [databin, "ngpcCompact", "archive.databin"], "tool", before=copy_archive,
                check=compacted_size),
        Command("floor: cp archive", ["cp", bloated, "copy.databin"], "floor", check=copied),
        Command("floor: cp archive + sync", ["sh", "-c", 'cp "$0" copy.databin && sync copy.databin', bloated],
                "floor", check=copied),
    ]
    commands += pure_decode_command(args.build_dir, corpus)
    print(f"\n### Compaction, `{corpus.name}` corpus after {COMPACT_IMPORTS} imports\n")
    print(f"Archive {size / 1e6:.1f} MB, {size - compacted} bytes reclaimed ({compacted / 1e6:.1f} MB left); "
          f"{args.rounds} rounds, load average at start {os.getloadavg()[0]:.1f}.\n")
    results = run_rounds(commands, args.rounds, work)
    tool = results["databin ngpcCompact"]
    print_table(results, tool)
    print()
    for floor in ("floor: cp archive", "floor: cp archive + sync"):
        ratio = tool.median("wall") / results[floor].median("wall")
        text = f"databin ngpcCompact vs {floor[7:]}: {ratio:.2f}x its time"
        print(f"- {verdict(text, ratio <= COMPACT_VS_CP, f'<= {COMPACT_VS_CP}x') if floor == 'floor: cp archive' else text}")
# ---- folder import benchmark -------------------------------------------------------------------

def game_like_bytes(rng, length):
    """Compressible bytes: runs of a few hundred words, numbers and noise, as game data mixes them."""
    words = [rng.randbytes(rng.randint(2, 12)) for _ in range(300)]
    parts, total = [], 0
    while total < length:
        part = rng.randbytes(rng.randint(1, 24)) if rng.random() < 0.15 else rng.choice(words)
        parts.append(part)
        total += len(part)
    return b"".join(parts)[:length]


def import_dir_edits(args, corpus):
    """The folder import's 200 changed files of the large corpus, made once and kept: returns the
    folder holding their script of single imports, the folder of the files alone, the entry numbers
    and the step between them. Every file is named NNNN.dat, models and companions too, so the
    folder import needs --force to put them back."""
    import random
    edits = os.path.join(args.data_dir, "import-dir-edits")
    step = len(corpus.entries) // IMPORT_DIR_FILES
    numbers = [i * step for i in range(IMPORT_DIR_FILES)]
    if not os.path.exists(os.path.join(edits, "complete")):
        fresh_dir(edits)
        rng = random.Random(2024)
        for number in numbers:
            with open(os.path.join(edits, f"{number:04d}.dat"), "wb") as out:
                out.write(game_like_bytes(rng, IMPORT_DIR_FILE_SIZE))
        with open(os.path.join(edits, "imports.sh"), "w") as script:
            script.write("set -e\n")
            for number in numbers:
                script.write(f'"$1" ngpcImport "{edits}/{number:04d}.dat" archive.databin {number} > /dev/null\n')
        open(os.path.join(edits, "complete"), "w").close()
    files = os.path.join(edits, "files")  # the .dat files only, as the folder import takes every file
    if not os.path.isdir(files):
        os.makedirs(files)
        for number in numbers:
            os.link(os.path.join(edits, f"{number:04d}.dat"), os.path.join(files, f"{number:04d}.dat"))
    return edits, files, numbers, step


def bench_import_dir(args, databin, work):
    """One ngpcImportDir of 200 changed 256 KiB files against 200 ngpcImport runs, on the large corpus."""
    corpus = load_corpus("large", args.data_dir, args.build_dir)
    edits, files, numbers, step = import_dir_edits(args, corpus)

    def copy_archive(run_dir):
        shutil.copyfile(corpus.archive, os.path.join(run_dir, "archive.databin"))

    def edits_in(run_dir):
        run_quiet([databin, "ngpcUnpack", "archive.databin"], cwd=run_dir)
        by_number = {int(n[:len(n) - len(n.lstrip("0123456789"))]): n
                     for n in os.listdir(os.path.join(run_dir, "_outData"))}
        for number in numbers:
            with open(os.path.join(files, f"{number:04d}.dat"), "rb") as a, \
                    open(os.path.join(run_dir, "_outData", by_number[number]), "rb") as b:
                if a.read() != b.read():
                    return f"entry {number} does not unpack to its edited file"
        return None

    print(f"\n### Folder import of {IMPORT_DIR_FILES} changed files of {IMPORT_DIR_FILE_SIZE // 1024} KiB, "
          f"`{corpus.name}` corpus\n")
    check_dir = os.path.join(work, "check")
    for argv in ([databin, "ngpcImportDir", files, "archive.databin", "--force"], ["bash", os.path.join(edits, "imports.sh"), databin]):
        fresh_dir(check_dir)
        copy_archive(check_dir)
        run = run_quiet(argv, cwd=check_dir)
        error = f"exit {run.returncode}: {run.stdout[-300:]}" if run.returncode != 0 else edits_in(check_dir)
        if error:
            sys.exit(f"{argv[1]}: {error}")
    shutil.rmtree(check_dir)
    print(f"Archive {os.path.getsize(corpus.archive) / 1e6:.1f} MB of {len(corpus.entries)} entries; every "
          f"{step}th entry replaced by game-like data; DATABIN_THREADS unset ({os.cpu_count()} cores); "
          f"{args.rounds} rounds, load average at start {os.getloadavg()[0]:.1f}.\n")
    commands = [
        Command("databin ngpcImportDir", [databin, "ngpcImportDir", files, "archive.databin", "--force"], "tool",
                before=copy_archive),
        Command(f"{IMPORT_DIR_FILES} x databin ngpcImport", ["bash", os.path.join(edits, "imports.sh"), databin],
                "peer", before=copy_archive),
    ]
    results = run_rounds(commands, args.rounds, work)
    tool = results["databin ngpcImportDir"]
    print_table(results, tool)
    speedup = results[commands[1].name].median("wall") / tool.median("wall")
    print()
    print(f"- {verdict(f'ngpcImportDir vs {IMPORT_DIR_FILES} ngpcImport runs: {speedup:.2f}x faster', speedup >= IMPORT_DIR_VS_IMPORTS, f'>= {IMPORT_DIR_VS_IMPORTS}x')}")


# ---- mods: the diff and the backup ------------------------------------------------------------

def bench_mods(args, databin, work):
    """ngpcDiff of the large corpus against a copy with 200 entries changed, against ngpcVerify of
    both; and the folder import of those 200 files with --backup, against the same without it."""
    corpus = load_corpus("large", args.data_dir, args.build_dir)
    _, files, numbers, step = import_dir_edits(args, corpus)
    changed = os.path.join(args.data_dir, "mods-changed.databin")
    stamp = changed + ".complete"
    if not os.path.exists(stamp) or os.path.getmtime(stamp) < os.path.getmtime(corpus.archive):
        shutil.copyfile(corpus.archive, changed)
        run = run_quiet([databin, "ngpcImportDir", files, changed, "--force"])
        if run.returncode != 0:
            sys.exit(f"making the changed copy: {run.stdout[-300:]}")
        open(stamp, "w").close()
    count = len(corpus.entries)
    summary = f"Changed {len(numbers)}, added 0, removed 0, unchanged {count - len(numbers)}."
    replaced = f"Replaced {len(numbers)}, unchanged 0, skipped 0."

    def diffed(run_dir):
        lines = open(os.path.join(run_dir, "diff.txt")).read().splitlines()
        return None if lines and lines[-1] == summary else f"printed {lines[-1:]!r}; expected {summary!r}"

    def verified_both(run_dir):
        for name in ("old.txt", "new.txt"):
            text = open(os.path.join(run_dir, name)).read()
            if not text.startswith(f"Checked {count} entries: 0 damaged"):
                return f"{name}: {text[:200]!r}"
        return None

    def copy_archive(run_dir):
        shutil.copyfile(corpus.archive, os.path.join(run_dir, "archive.databin"))

    def imported(backup):
        def check(run_dir):
            lines = open(os.path.join(run_dir, "import.txt")).read().splitlines()
            if not lines or lines[-1] != replaced:
                return f"printed {lines[-1:]!r}"
            if backup and len(os.listdir(os.path.join(run_dir, "bak"))) != len(numbers):
                return "the backup folder does not hold a file per entry"
            return None
        return check

    quoted = {name: shlex.quote(path) for name, path in
              (("databin", databin), ("old", corpus.archive), ("new", changed), ("files", files))}
    # The diff exits 1 on archives that differ: the shell turns that, and only that, into success.
    diff_line = f"{quoted['databin']} ngpcDiff {quoted['old']} {quoted['new']} > diff.txt; test $? -eq 1"
    verify_line = (f"{quoted['databin']} ngpcVerify {quoted['old']} > old.txt && "
                   f"{quoted['databin']} ngpcVerify {quoted['new']} > new.txt")
    import_line = f"{quoted['databin']} ngpcImportDir {quoted['files']} archive.databin --force > import.txt"
    print(f"\n### Mods: the diff and the backup, `{corpus.name}` corpus\n")
    print(f"The copy has every {step}th entry of {count} replaced by {IMPORT_DIR_FILE_SIZE // 1024} KiB of "
          f"game-like data ({len(numbers)} entries); the folder import puts those {len(numbers)} files into a "
          f"fresh copy of the archive (not timed). DATABIN_THREADS unset ({os.cpu_count()} cores); "
          f"{args.rounds} rounds, load average at start {os.getloadavg()[0]:.1f}.\n")
    commands = [
        Command("databin ngpcDiff", ["sh", "-c", diff_line], "tool", check=diffed),
        Command("databin ngpcVerify of both", ["sh", "-c", verify_line], "variant", check=verified_both),
        Command("databin ngpcImportDir --backup", ["sh", "-c", import_line + " --backup bak"], "variant",
                before=copy_archive, check=imported(True)),
        Command("databin ngpcImportDir", ["sh", "-c", import_line], "variant", before=copy_archive,
                check=imported(False)),
    ]
    results = run_rounds(commands, args.rounds, work)
    print_table(results, results["databin ngpcDiff"])
    print()
    ratio = results["databin ngpcDiff"].median("wall") / results["databin ngpcVerify of both"].median("wall")
    print(f"- {verdict(f'ngpcDiff vs ngpcVerify of both: {ratio:.2f}x its time', ratio <= DIFF_VS_VERIFY_BOTH, f'<= {DIFF_VS_VERIFY_BOTH}x')}")
    ratio = (results["databin ngpcImportDir --backup"].median("wall") /
             results["databin ngpcImportDir"].median("wall"))
    print(f"- {verdict(f'ngpcImportDir --backup vs without: {ratio:.2f}x its time', ratio <= BACKUP_VS_PLAIN, f'<= {BACKUP_VS_PLAIN}x')}")


# ---- Windows build under Wine -------------------------------------------------------------------

def windows_path(path):
    """`path` as a Windows program under Wine names it: Wine's drive Z: is the root folder."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def bench_wine_decode(args, databin, work):
    """User CPU time of databin.exe under Wine against the Linux build's, unpacking the bulk corpus.

    User time only: the system time under Wine is that of Wine's file calls, not Windows'. A
    run of the .exe with no arguments (it does nothing) shows what starting Wine costs.
    """
    corpus = load_corpus(WINE_CORPUS, args.data_dir, args.build_dir)
    decoded = sum(e["size"] for e in corpus.entries)
    print(f"\n### Decoding under Wine, `{corpus.name}` corpus\n")
    print(f"{len(corpus.entries)} compressed entries, {decoded / 1e6:.1f} MB decoded, archive "
          f"{os.path.getsize(corpus.archive) / 1e6:.1f} MB; {args.rounds} rounds, load average at start "
          f"{os.getloadavg()[0]:.1f}.\n")
    reference_root = extract_reference(corpus, work)
    expected = tree_summary(reference_root)

    def same_work(run_dir):
        got = tree_summary(os.path.join(run_dir, "_outData"))
        return None if got == expected else f"wrote {got[0]} files, {got[1]} bytes; expected {expected}"

    linux = Command("databin ngpcUnpack (Linux)", [databin, "ngpcUnpack", corpus.archive], "tool", check=same_work)
    commands = [linux]
    for label, exe in args.wine_exe:
        argv = [args.wine, exe, "ngpcUnpack", windows_path(corpus.archive)]
        check_unpack(f"{label} under Wine", argv, corpus, reference_root, work)
        commands.append(Command(f"{label} ngpcUnpack under Wine", argv, "variant", check=same_work))
    commands.append(Command(f"{args.wine_exe[0][0]} alone under Wine (start-up)", [args.wine, args.wine_exe[0][1]],
                            "floor"))
    results = run_rounds(commands, args.rounds, work)
    shutil.rmtree(os.path.dirname(reference_root), ignore_errors=True)

    linux_user = results[linux.name].median("user")
    print("| command | wall s, median [min..max] | user CPU s, median [min..max] | sys CPU s "
          "| user / Linux build's |")
    print("|---|---|---|---|---|")
    for result in results.values():
        wall_low, wall_high = result.spread("wall")
        user_low, user_high = result.spread("user")
        user = result.median("user")
        print(f"| {result.command.name} | {result.median('wall'):.3f} [{wall_low:.3f}..{wall_high:.3f}] "
              f"| {user:.3f} [{user_low:.3f}..{user_high:.3f}] | {result.median('cpu') - user:.2f} "
              f"| {user / linux_user:.2f} |")
    main_exe = results[commands[1].name]
    ratio = main_exe.median("user") / linux_user
    print()
    print(f"- {verdict(f'{main_exe.command.name} vs the Linux build: {ratio:.2f}x its user CPU time', ratio <= WINE_VS_LINUX, f'<= {WINE_VS_LINUX}x')}")


# ---- reading commands ---------------------------------------------------------------------------

def bench_read_side(corpus, args, databin, work):
    """ngpcList, ngpcVerify and ngpcExtract of one entry against ngpcUnpack, in one run of rounds."""
    print(f"\n### Reading commands, `{corpus.name}` corpus\n")
    middle = len(corpus.entries) // 2
    print(f"{len(corpus.entries)} entries, {sum(e['size'] for e in corpus.entries) / 1e6:.1f} MB decoded; the "
          f"extract picks entry {middle} ({corpus.entries[middle]['size']} bytes); {args.rounds} rounds, load "
          f"average at start {os.getloadavg()[0]:.1f}.\n")
    expected_lines = len(corpus.entries) + 2

    def listed(run_dir):
        # The header, a row per entry and the summary line; the table of kinds follows.
        with open(os.path.join(run_dir, "list.txt")) as listing:
            count = 0
            for count, line in enumerate(listing, 1):
                if line.startswith(f"{len(corpus.entries)} entries, "):
                    break
        return None if count == expected_lines else f"listed {count} lines; expected {expected_lines}"

    def verified(run_dir):
        text = open(os.path.join(run_dir, "verify.txt")).read()
        return None if text.startswith(f"Checked {len(corpus.entries)} entries: 0 damaged") else f"reported {text[:200]!r}"

    def extracted(run_dir):
        got = tree_summary(os.path.join(run_dir, "out"))
        return None if got == (1, corpus.entries[middle]["size"]) else f"extracted {got}"

    def unpacked(run_dir):
        got = tree_summary(os.path.join(run_dir, "_outData"))
        return None if got[0] == len(corpus.entries) else f"wrote {got[0]} files"

    def kinds_listed(run_dir):
        text = open(os.path.join(run_dir, "kinds.txt")).read()
        return None if text.startswith("kind ") else f"printed {text[:200]!r}"

    def found(run_dir):
        lines = open(os.path.join(run_dir, "find.txt")).read().splitlines()
        return None if lines and lines[-1].startswith(f"Searched {len(corpus.entries)} entries: ") else \
            f"printed {lines[-1:]!r}"

    def grepped(run_dir):
        return None if os.path.exists(os.path.join(run_dir, "grep.txt")) else "grep wrote nothing"

    unpack_and_grep = (f"{shlex.quote(databin)} ngpcUnpack {shlex.quote(corpus.archive)} > /dev/null && "
                       f"grep -r -l {FIND_NEEDLE} _outData/ > grep.txt; exit 0")

    commands = [
        Command("databin ngpcUnpack", [databin, "ngpcUnpack", corpus.archive], "tool", check=unpacked),
        Command("databin ngpcList", [databin, "ngpcList", corpus.archive], "variant", stdout_to="list.txt",
                check=listed),
        Command("databin ngpcVerify", [databin, "ngpcVerify", corpus.archive], "variant", stdout_to="verify.txt",
                check=verified),
        Command("databin ngpcExtract of one entry", [databin, "ngpcExtract", corpus.archive, "out", str(middle)],
                "variant", check=extracted),
        Command("databin ngpcList --kinds", [databin, "ngpcList", corpus.archive, "--kinds"], "variant",
                stdout_to="kinds.txt", check=kinds_listed),
        Command("databin ngpcFind of one needle", [databin, "ngpcFind", corpus.archive, FIND_NEEDLE], "variant",
                stdout_to="find.txt", check=found),
        Command("ngpcUnpack + grep -r -l", ["sh", "-c", unpack_and_grep], "peer", check=grepped),
    ]
    results = run_rounds(commands, args.rounds, work)
    tool = results["databin ngpcUnpack"]
    print_table(results, tool)
    print()
    unpack_wall = tool.median("wall")
    for name, bound in READ_SIDE_VS_UNPACK.items():
        ratio = results[f"databin {name}"].median("wall") / unpack_wall
        print(f"- {verdict(f'{name}: {ratio:.3f} of the unpack (1/{1 / ratio:.0f})', ratio <= bound, f'<= {bound:.3f}')}")
    ratio = results["databin ngpcFind of one needle"].median("wall") / results["ngpcUnpack + grep -r -l"].median("wall")
    print(f"- {verdict(f'ngpcFind of one needle: {ratio:.3f} of ngpcUnpack + grep -r -l ({1 / ratio:.1f}x faster)', ratio <= FIND_VS_UNPACK_AND_GREP, f'<= {FIND_VS_UNPACK_AND_GREP}')}")
    # What the search itself adds: the verify decodes the same entries and searches nothing.
    ratio = results["databin ngpcFind of one needle"].median("wall") / results["databin ngpcVerify"].median("wall")
    print(f"- ngpcFind of one needle: {ratio:.2f} of ngpcVerify (the same decode, no search)")


# Walks every entry as a modder's script does, and prints how many it saw.
PYTHON_READ_ALL = """
import sys, databin
with databin.open(sys.argv[1]) as a:
    count = 0
    for e, data in a.read_all():
        count += 1
print(count)
"""

# Times a.read(n) of one entry against zlib's decode of its stored bytes alone (libdeflate in the
# library is faster still, so the difference is an upper bound of what the call adds), as JSON.
PYTHON_READ_ONE = """
import json, statistics, sys, time, zlib, databin
with databin.open(sys.argv[1]) as a:
    n = int(sys.argv[2])
    e = a[n]
    with open(sys.argv[1], "rb") as f:
        f.seek(e.offset)
        stored = f.read(e.stored_size)
    def median(work):
        times = []
        for _ in range(30):
            start = time.perf_counter()
            work()
            times.append(time.perf_counter() - start)
        return statistics.median(times)
    read = median(lambda: a.read(n))
    decode = median(lambda: zlib.decompress(stored) if e.compressed else bytes(stored))
print(json.dumps({"size": e.size, "read": read, "decode": decode}))
"""


def bench_python(corpus, args, databin, work):
    """The Python package: read_all over every entry against ngpcVerify, and read(n) of one entry."""
    print(f"\n### Python package, `{corpus.name}` corpus\n")
    python = [sys.executable]
    os.environ["PYTHONPATH"] = os.path.join(args.build_dir, "python")
    print(f"{len(corpus.entries)} entries, {sum(e['size'] for e in corpus.entries) / 1e6:.1f} MB decoded; "
          f"{args.rounds} rounds, load average at start {os.getloadavg()[0]:.1f}.\n")

    def verified(run_dir):
        text = open(os.path.join(run_dir, "verify.txt")).read()
        return None if text.startswith(f"Checked {len(corpus.entries)} entries: 0 damaged") else f"reported {text[:200]!r}"

    def walked(run_dir):
        text = open(os.path.join(run_dir, "walk.txt")).read().strip()
        return None if text == str(len(corpus.entries)) else f"walked {text!r}"

    commands = [
        Command("databin ngpcVerify", [databin, "ngpcVerify", corpus.archive], "tool", stdout_to="verify.txt",
                check=verified),
        Command("Python read_all()", python + ["-c", PYTHON_READ_ALL, corpus.archive], "variant",
                stdout_to="walk.txt", check=walked),
    ]
    results = run_rounds(commands, args.rounds, work)
    tool = results["databin ngpcVerify"]
    print_table(results, tool)
    print()
    ratio = results["Python read_all()"].median("wall") / tool.median("wall")
    print(f"- {verdict(f'read_all(): {ratio:.2f}x ngpcVerify', ratio <= PYTHON_READ_ALL_VS_VERIFY, f'<= {PYTHON_READ_ALL_VS_VERIFY}')}")
    for label, n in (("the middle entry", len(corpus.entries) // 2),
                     ("the largest entry", max(range(len(corpus.entries)), key=lambda i: corpus.entries[i]["size"]))):
        proc = run_quiet(python + ["-c", PYTHON_READ_ONE, corpus.archive, str(n)])
        if proc.returncode != 0:
            sys.exit(f"read(n) failed: {proc.stderr}")
        got = json.loads(proc.stdout)
        extra = got["read"] - got["decode"]
        text = (f"read({n}), {label} ({got['size']:,} bytes): {got['read'] * 1e3:.2f} ms, zlib decode alone "
                f"{got['decode'] * 1e3:.2f} ms, {extra * 1e3:+.2f} ms beyond it")
        print(f"- {verdict(text, extra <= PYTHON_READ_OVERHEAD, '<= +2 ms')}")


def bench_find_needles(corpus, args, databin, work):
    """ngpcFind of one needle against 1,000 and 20,000 needles on the same archive."""
    print(f"\n### ngpcFind of many needles, `{corpus.name}` corpus\n")
    stored = os.path.getsize(corpus.archive)
    print(f"{len(corpus.entries)} entries, {stored / 1e6:.1f} MB archive, "
          f"{sum(e['size'] for e in corpus.entries) / 1e6:.1f} MB decoded; needles: `{FIND_NEEDLE}` and "
          f"made-up lowercase words of 5-10 letters; {args.rounds} rounds, load average at start "
          f"{os.getloadavg()[0]:.1f}.\n")
    rng = random.Random(1000)
    words = [FIND_NEEDLE]
    while len(words) < max(FIND_MANY_NEEDLES):
        words.append("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(5, 10))))

    def found(run_dir):
        lines = open(os.path.join(run_dir, "find.txt")).read().splitlines()
        return None if lines and lines[-1].startswith(f"Searched {len(corpus.entries)} entries: ") else \
            f"printed {lines[-1:]!r}"

    def find_command(count):
        name = "databin ngpcFind of one needle" if count == 1 else f"databin ngpcFind of {count:,} needles"
        return Command(name, [databin, "ngpcFind", corpus.archive] + words[:count],
                       "tool" if count == 1 else "variant", stdout_to="find.txt", check=found)

    commands = [find_command(1)] + [find_command(count) for count in FIND_MANY_NEEDLES]
    results = run_rounds(commands, args.rounds, work)
    one = results[commands[0].name]
    print_table(results, one)
    print()
    for command, (count, bound) in zip(commands[1:], FIND_MANY_NEEDLES.items()):
        ratio = results[command.name].median("wall") / one.median("wall")
        text = f"{count:,} needles: {ratio:.2f}x the wall time of one"
        print(f"- {verdict(text, ratio <= bound, f'<= {bound}x') if bound else text}")


# ---- closing files slowly, as on Windows --------------------------------------------------------

def bench_close(args, databin, work):
    """The unpack and the extract of every entry of `large`, with each written file's close slowed down
    by the preloaded bench/libslow_close.so, on the closer pool and with DATABIN_CLOSE_THREADS=0."""
    corpus = load_corpus(CLOSE_CORPUS, args.data_dir, args.build_dir)
    preload = os.path.join(args.build_dir, "bench", "libslow_close.so")
    delays = [float(d) for d in args.close_delay_ms.split(",") if d]
    print(f"\n### Closing files slowly, as on Windows, `{corpus.name}` corpus\n")
    print(f"{len(corpus.entries)} entries; each written file's close() sleeps the delay (a preloaded library, "
          f"a simulation of an antivirus scan at close); DATABIN_CLOSE_THREADS=0 closes on the writing "
          f"thread; {args.rounds} rounds, load average at start {os.getloadavg()[0]:.1f}.\n")

    def wrote(folder):
        def check(run_dir):
            got = tree_summary(os.path.join(run_dir, folder))[0]
            return None if got == len(corpus.entries) else f"wrote {got} files"
        return check

    def variants(delay, pools):
        env = [f"LD_PRELOAD={preload}", f"SLOW_CLOSE_DELAY_MS={delay:g}"] if delay else []
        label = f"{delay:g} ms close" if delay else "no delay"
        for pool in pools:
            pool_env = [] if pool else ["DATABIN_CLOSE_THREADS=0"]
            pool_label = "pool" if pool else "DATABIN_CLOSE_THREADS=0"
            yield Command(f"ngpcUnpack, {label}, {pool_label}",
                          ["env"] + env + pool_env + [databin, "ngpcUnpack", corpus.archive], "variant",
                          check=wrote("_outData"))
            yield Command(f"ngpcExtract all, {label}, {pool_label}",
                          ["env"] + env + pool_env + [databin, "ngpcExtract", corpus.archive, "out"], "variant",
                          check=wrote("out"))

    # Closing 20,000 files one after another at the largest delay takes minutes a round: only the
    # first delay is also run without the pool, to show what the pool saves.
    commands = list(variants(0, [True, False]))
    for i, delay in enumerate(delays):
        commands += list(variants(delay, [True, False] if i == 0 else [True]))
    results = run_rounds(commands, args.rounds, work)
    print_table(results, results["ngpcUnpack, no delay, pool"])
    print()
    for command in ("ngpcUnpack", "ngpcExtract all"):
        plain = results[f"{command}, no delay, pool"].median("wall")
        ratio = results[f"{command}, no delay, DATABIN_CLOSE_THREADS=0"].median("wall") / plain
        print(f"- {verdict(f'{command}, no delay: the pool at {ratio:.2f}x the speed of closing on the writing thread', ratio >= POOL_VS_NO_POOL, f'>= {POOL_VS_NO_POOL}')}")
        for delay in delays:
            ratio = results[f"{command}, {delay:g} ms close, pool"].median("wall") / plain
            bound = SLOW_CLOSE_VS_PLAIN.get(delay)
            text = f"{command}, {delay:g} ms close on the pool: {ratio:.2f}x the time without the delay"
            print(f"- {verdict(text, ratio <= bound, f'<= {bound}x') if bound else text}")
        ratio = results[f"{command}, {delays[0]:g} ms close, DATABIN_CLOSE_THREADS=0"].median("wall") / plain
        print(f"- {command}, {delays[0]:g} ms close on the writing thread: {ratio:.2f}x the time without the delay")
    if args.wine_exe:
        bench_wine_close(args, work)


def bench_wine_close(args, work):
    """databin.exe's unpack of 5,000 small entries under Wine, on the pool and without it: for
    information, as Wine's own file creation is slow and its close is not a Windows close."""
    corpus = load_corpus(WINE_CLOSE_CORPUS, args.data_dir, args.build_dir)
    label, exe = args.wine_exe[0]
    print(f"\n{label} under Wine, `{corpus.name}` corpus ({len(corpus.entries)} entries), for information:\n")

    def wrote(run_dir):
        got = tree_summary(os.path.join(run_dir, "_outData"))[0]
        return None if got == len(corpus.entries) else f"wrote {got} files"

    argv = [exe, "ngpcUnpack", windows_path(corpus.archive)]
    commands = [Command(f"{label} ngpcUnpack under Wine, pool", ["env", args.wine] + argv, "tool", check=wrote),
                Command(f"{label} ngpcUnpack under Wine, DATABIN_CLOSE_THREADS=0",
                        ["env", "DATABIN_CLOSE_THREADS=0", args.wine] + argv, "variant", check=wrote)]
    results = run_rounds(commands, args.rounds, work)
    print_table(results, results[commands[0].name])


# ---- memory of the reading commands -------------------------------------------------------------

def bomb_archive(args):
    """make_bench_corpus bomb: a 4 MB archive whose middle entry inflates to 4095 MiB; made once and kept."""
    folder = os.path.join(args.data_dir, "bomb")
    archive = os.path.join(folder, "archive.databin")
    stamp = os.path.join(folder, "complete")
    generator = os.path.join(args.build_dir, "bench", "make_bench_corpus")
    if not os.path.exists(stamp) or os.path.getmtime(stamp) < os.path.getmtime(generator):
        fresh_dir(folder)
        subprocess.run([generator, "bomb", folder], stdout=sys.stderr, check=True)
        open(stamp, "w").close()
    return archive


def bench_memory(args, databin, work):
    """Peak RSS and time of the unpack, the verify and the extract of every entry, on one thread and on
    the default count, on the large corpus and on the bomb."""
    corpus = load_corpus("large", args.data_dir, args.build_dir)
    bomb = bomb_archive(args)
    bomb_bytes = (BOMB_MEBIBYTES << 20) + len("before") + len("after")
    sources = [("large", corpus.archive, len(corpus.entries), sum(e["size"] for e in corpus.entries)),
               ("bomb", bomb, 3, bomb_bytes)]
    commands = []
    for label, archive, count, total in sources:
        def wrote(folder, count=count, total=total):
            def check(run_dir):
                got = tree_summary(os.path.join(run_dir, folder))
                return None if got == (count, total) else f"wrote {got}; expected {(count, total)}"
            return check

        def verified(run_dir, count=count, total=total):
            text = open(os.path.join(run_dir, "verify.txt")).read()
            expected = f"Checked {count} entries: 0 damaged, {total} bytes decoded"
            return None if expected in text else f"printed {text[-200:]!r}"

        for threads, env in (("default threads", []), ("1 thread", ["env", "DATABIN_THREADS=1"])):
            commands += [
                Command(f"{label}: ngpcUnpack, {threads}", env + [databin, "ngpcUnpack", archive], "tool",
                        check=wrote("_outData")),
                Command(f"{label}: ngpcVerify, {threads}", env + [databin, "ngpcVerify", archive], "variant",
                        stdout_to="verify.txt", check=verified),
                Command(f"{label}: ngpcExtract of every entry, {threads}",
                        env + [databin, "ngpcExtract", archive, "out"], "variant", check=wrote("out")),
            ]
    commands += [Command(f"{label}: large: ngpcUnpack, default threads", [binary, "ngpcUnpack", corpus.archive],
                         "variant", check=lambda run_dir: None) for label, binary in args.variant]
    print("\n### Memory of the reading commands, `large` corpus and a 4 GiB bomb\n")
    print(f"The bomb: {os.path.getsize(bomb) / 1e6:.1f} MB archive, one entry of {BOMB_MEBIBYTES} MiB of zeros; "
          f"{args.rounds} rounds, load average at start {os.getloadavg()[0]:.1f}.\n")
    results = run_rounds(commands, args.rounds, work)
    print_table(results, results["large: ngpcUnpack, default threads"])
    print()
    for name, result in results.items():
        if name.endswith("default threads") and not name.startswith(("large", "bomb")):
            continue
        peak = max(s.rss_kib for s in result.samples) * 1024
        print(f"- {verdict(f'{name}: peak RSS {peak / MIB:.1f} MiB', peak <= READ_RSS_CAP, f'<= {READ_RSS_CAP // MIB} MiB')}")


# ---- main --------------------------------------------------------------------------------------

def machine_description():
    model = next((line.split(":", 1)[1].strip() for line in run_quiet(["lscpu"]).stdout.splitlines()
                  if line.startswith("Model name")), platform.processor())
    memory_kib = next(int(line.split()[1]) for line in open("/proc/meminfo") if line.startswith("MemTotal"))
    return f"{os.cpu_count()} CPUs ({model}), {memory_kib / MIB:.1f} GiB memory, {platform.platform()}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", required=True, help="build folder holding databin and bench/")
    parser.add_argument("--data-dir", help="where corpora and outputs go (default BUILD_DIR/bench-data)")
    parser.add_argument("--corpus", default="small,large",
                        help="comma-separated: tiny, small, large (default small,large; empty for none)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--no-import", action="store_true", help="skip the import benchmark")
    parser.add_argument("--compact", action="store_true",
                        help="time the compaction of the large archive after 200 imports")
    parser.add_argument("--import-dir", action="store_true",
                        help="also time ngpcImportDir against one ngpcImport per file (large corpus)")
    parser.add_argument("--mods", action="store_true",
                        help="time ngpcDiff against ngpcVerify of both archives, and ngpcImportDir --backup "
                             "against the same import without it (large corpus)")
    parser.add_argument("--verify-only", action="store_true",
                        help="only check databin's output against the zip's content, timing nothing")
    parser.add_argument("--variant", action="append", default=[], metavar="LABEL=BINARY",
                        help="another databin binary to time beside the tool (e.g. a zlib-only build)")
    parser.add_argument("--wine-exe", action="append", default=[], metavar="LABEL=EXE",
                        help="a Windows build to time under Wine against the tool on the bulk corpus; the "
                             "first one is held to the target (give it again for another build beside it)")
    parser.add_argument("--no-wine-decode", action="store_true",
                        help="with --wine-exe, skip the decoding benchmark under Wine (--close still uses it)")
    parser.add_argument("--wine", default="wine", help="the Wine loader (default wine)")
    parser.add_argument("--memory", action="store_true",
                        help="peak RSS and time of unpack, verify and extract on the large corpus and a 4 GiB bomb")
    parser.add_argument("--close", action="store_true",
                        help="the unpack and extract of the large corpus with a slow file close, as on Windows")
    parser.add_argument("--close-delay-ms", default="1,5", metavar="MS[,MS...]",
                        help="the close delays of --close (default 1,5)")
    parser.add_argument("--read-side", default="", metavar="CORPUS",
                        help="time ngpcList, ngpcVerify and ngpcExtract of one entry against the unpack on CORPUS")
    parser.add_argument("--python", default="", metavar="CORPUS",
                        help="time the Python package's read_all() against ngpcVerify, and read(n), on CORPUS")
    parser.add_argument("--find-needles", default="", metavar="CORPUS",
                        help="time ngpcFind of one needle against 1,000 and 20,000 needles on CORPUS")
    args = parser.parse_args()
    args.build_dir = os.path.abspath(args.build_dir)
    args.data_dir = os.path.abspath(args.data_dir or os.path.join(args.build_dir, "bench-data"))
    args.variant = [tuple(v.split("=", 1)) for v in args.variant]
    args.wine_exe = [(label, os.path.abspath(exe)) for label, exe in (v.split("=", 1) for v in args.wine_exe)]
    args.corpus = [name for name in args.corpus.split(",") if name]
    databin = os.path.join(args.build_dir, "databin")
    os.makedirs(args.data_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="work-", dir=args.data_dir)
    if args.verify_only:
        try:
            for name in args.corpus:
                verify_unpack(load_corpus(name, args.data_dir, args.build_dir), databin, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        return
    print(f"## databin benchmark, {datetime.datetime.now().astimezone():%Y-%m-%d %H:%M %Z}\n")
    print(f"Machine: {machine_description()}.\n")
    print(f"Ratios under {TIE} are within this shared machine's noise: a tie.")
    try:
        for name in args.corpus:
            bench_unpack(load_corpus(name, args.data_dir, args.build_dir), args, databin, work)
        if not args.no_import:
            bench_import(args, databin, work)
        if args.compact:
            bench_compact(args, databin, work)
        if args.import_dir:
            bench_import_dir(args, databin, work)
        if args.mods:
            bench_mods(args, databin, work)
        if args.memory:
            bench_memory(args, databin, work)
        if args.close:
            bench_close(args, databin, work)
        if args.read_side:
            bench_read_side(load_corpus(args.read_side, args.data_dir, args.build_dir), args, databin, work)
        if args.python:
            bench_python(load_corpus(args.python, args.data_dir, args.build_dir), args, databin, work)
        if args.find_needles:
            bench_find_needles(load_corpus(args.find_needles, args.data_dir, args.build_dir), args, databin, work)
        if args.wine_exe and not args.no_wine_decode:
            bench_wine_decode(args, databin, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
