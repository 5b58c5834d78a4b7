#!/usr/bin/env python3
"""Whole-process benchmarks: each program of the kit against its baselines.

    python3 bench/run.py [--build DIR] [--size MIB] [--pairs N] [--only PROGRAM...] [--no-callgrind]
                         [--scratch DIR] [--chart FILE]

Builds the kit and bench/ in Release into DIR (build/bench), makes the samples
with make_samples once (DIR/samples-MIB; delete it to make them again), then
runs each program and its baselines in turn, N times (5), each on a fresh copy
of its input in a fresh directory on a tmpfs (/dev/shm), and prints the ratio
of their wall times (median, min and max over the pairs) and the peak resident
memory of each, then the table as the README shows it, and draws the ratios as
an SVG chart (bench/ratios.svg). The baselines: for mlext and drext the classic
getc/putc decoder, and cp of their output; for drext one process per piece of
the container, the classic decoder the same way; for kvcut, mlcut and undelta
the floor of their design (reading the input whole into fresh memory and
writing its bytes out as as many files), and cp of the same bytes; for mlenc
and drenc the lazy hash-chain encoder that makes the samples, on the decoded
content of PREFIXED.LZ and on zeros, one repeated byte and incompressible
bytes of the same size, then the sizes both leave; undelta in
place once more on the build's own file system (DIR/runs), where the syncs of
a durable replacement cost what they cost on a disk. Last, the
instructions per output byte of both decoders and of the classic one, counted
by callgrind on 16 MiB of output.

A program joins with a Bench in BENCHES: its command, its sample and its
baselines, each with the most its time ratio may be.
"""

import argparse
import datetime
import hashlib
import html
import json
import os
import pathlib
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
MIB = 1 << 20
CALLGRIND_MIB = 16
INSTRUCTIONS_TARGET = 4.0  # per output byte, for either decoder
SETTLE_SECONDS = 1


class Baseline:
    """What a program is measured against, and the most its wall-time ratio to it may be."""

    def __init__(self, name, command, time_target, sample=None):
        self.name = name
        self.command = command  # the baseline's command, given the files the program left besides its input
        self.time_target = time_target  # a number, None for none, or a function of the medians so far by label
        self.sample = sample  # the baseline's own input, when it is not the program's


class Bench:
    """One program against its baselines, on one sample."""

    def __init__(self, label, sample, command, baselines, memory_target, decoder=False, on_disk=False):
        self.label = label
        self.sample = sample  # the input's name, in the samples and in the run's directory: a file or a folder
        self.command = command  # the program and its arguments
        self.baselines = baselines
        self.memory_target = memory_target  # a function of the input's size in bytes
        self.decoder = decoder  # its output is checked against the classic decoder's
        self.on_disk = on_disk  # run in DIR/runs on the build's file system instead of the tmpfs


def decoder_memory(_input_size):
    return 8 * MIB


def whole_file_memory(input_size):
    return input_size + 16 * MIB


def joiner_memory(_input_size):
    return 16 * MIB  # the parts pass through a small buffer, whatever the size


def encoder_memory(input_size):
    return 2 * input_size + 16 * MIB


# The inputs of the encoders besides the mixed content, and how long each may take against the mixed one. They
# lie in a folder of the samples' own, beside the sample sets.
ENCODER_FOLDER = "encoder"
ENCODER_INPUTS = {"ZEROS.BIN": "all zeros", "RUN.BIN": "one repeated byte", "NOISE.BIN": "incompressible"}
ENCODER_SLOWEST = 4.0


def classic(header, sample):
    return Baseline("classic decoder", lambda _: ["classic_decoder", header, sample], 0.15)


def copy_of(sample, time_target, what="cp"):
    """cp of the same bytes (or of `what` the program leaves), one file, as the fastest a program can write them."""
    return Baseline(what, lambda _: ["cp", "--reflink=never", pathlib.Path(sample).name, "copy"], time_target, sample)


def floor(sample, time_target, files=None):
    return Baseline("floor", lambda left: ["floor", sample, files or str(left)], time_target)


def each_piece(program):
    """A shell loop that runs `program` once on every piece in the directory, as users run a batch."""
    return ["sh", "-c", f'for f in BGM*.ZMD; do "$KIT_BIN/{program[0]}" {" ".join(program[1:])} "$f"; done']


def encoder_benches():
    benches = []
    for program, form in [("mlenc", "size-prefixed"), ("drenc", "signed")]:
        for sample, what in [("PLAIN.BIN", "mixed")] + list(ENCODER_INPUTS.items()):
            if program == "drenc" and sample != "PLAIN.BIN":
                continue
            lazy = Baseline("lazy encoder", lambda _, form=form, sample=sample: ["lazy_encoder", form, sample],
                            2.0 if sample == "PLAIN.BIN" else None)
            benches.append(Bench(f"{program} {what}", f"{ENCODER_FOLDER}/{sample}", [program, sample], [lazy],
                                 encoder_memory))
    return benches


# --- The match finder's worst cases (a block of its own) ---------------------------------------------------------
# Inputs made to slow a match finder, FINDER_MIB MiB each, for mlenc against mlenc on as much of the mixed content,
# in the same run and on the same threads: each may take at most FINDER_SLOWEST times as long. There is no hash left
# in the finder; the three-byte keys that all hashed alike in the one it replaced stay as a row.
FINDER_FOLDER = "finder_worst"
FINDER_MIB = 16
FINDER_SLOWEST = 3.0
FINDER_PERIODS = list(range(1, 21)) + [4097]


def finder_worst_inputs():
    """Each worst case's file name and what it is."""
    inputs = {"RUN.BIN": "one repeated byte", "COLLIDE.BIN": "keys of one former hash"}
    inputs.update({f"PERIOD{period:04}.BIN": f"period {period}" for period in FINDER_PERIODS})
    return inputs


def make_finder_worst_inputs(samples):
    """The worst cases, and MIXED.BIN: the first FINDER_MIB MiB of the encoders' mixed content."""
    folder = samples / FINDER_FOLDER
    stamp = folder / "complete"
    if stamp.exists():
        return
    folder.mkdir(exist_ok=True)
    size = FINDER_MIB * MIB
    with open(samples / ENCODER_FOLDER / "PLAIN.BIN", "rb") as plain:
        (folder / "MIXED.BIN").write_bytes(plain.read(size))
    (folder / "RUN.BIN").write_bytes(b"A" * size)
    keys = b"".join(key.to_bytes(3, "little") for key in range(1 << 24) if (key * 2654435761) % (1 << 32) >> 19 == 0)
    (folder / "COLLIDE.BIN").write_bytes((keys * (size // len(keys) + 1))[:size])
    for period in FINDER_PERIODS:
        pattern = hashlib.sha256(period.to_bytes(4, "little")).digest() * (period // 32 + 1)
        (folder / f"PERIOD{period:04}.BIN").write_bytes((pattern[:period] * (size // period + 1))[:size])
    stamp.touch()


def finder_worst_benches():
    mixed = Baseline("mlenc mixed", lambda _: ["mlenc", "MIXED.BIN"], FINDER_SLOWEST, f"{FINDER_FOLDER}/MIXED.BIN")
    return [Bench(f"mlenc worst: {what}", f"{FINDER_FOLDER}/{name}", ["mlenc", name], [mixed], encoder_memory)
            for name, what in finder_worst_inputs().items()]
# --- end of the match finder's worst cases ---------------------------------------------------------------------


def shell(script):
    """A shell script of the kit's programs, as a user would type it."""
    return ["sh", "-c", script.replace("KIT ", '"$KIT_BIN"/')]


def batch_target(ratios):
    return ratios["drext"]["classic decoder"] + 0.1 if "drext" in ratios else None


BENCHES = [
    Bench("mlext", "PREFIXED.LZ", ["mlext", "PREFIXED.LZ"],
          [classic("size-prefixed", "PREFIXED.LZ"), copy_of("baselines/PREFIXED.LZ.out", 1.6, "cp of the output")],
          decoder_memory, decoder=True),
    Bench("drext", "SIGNED.ZMD", ["drext", "SIGNED.ZMD"],
          [classic("signed", "SIGNED.ZMD"), copy_of("baselines/SIGNED.ZMD.out", 1.6, "cp of the output")],
          decoder_memory, decoder=True),
    # One process per piece of the container that kvcut cuts, against the classic decoder the same way.
    Bench("drext batch", "baselines/PIECES", each_piece(["drext"]),
          [Baseline("classic decoder", lambda _: each_piece(["classic_decoder", "signed"]), batch_target)],
          decoder_memory),
    Bench("kvcut", "ALL_ZMD.DAT", ["kvcut"], [floor("ALL_ZMD.DAT", 1.15), copy_of("ALL_ZMD.DAT", 1.5)],
          whole_file_memory),
    Bench("mlcut", "BENCH.ARC", ["mlcut", "BENCH.ARC"], [floor("BENCH.ARC", 1.20), copy_of("BENCH.ARC", 1.5)],
          whole_file_memory),
    Bench("undelta", "DELTA.DLT", ["undelta", "DELTA.DLT", "WAVE.PCM"],
          [floor("DELTA.DLT", 1.25, "1"), copy_of("DELTA.DLT", 1.5)], whole_file_memory),
    # In place, as the chain uses it; so the floor writes back over its input, and drops its old content.
    Bench("undelta in place", "DELTA.DLT", ["undelta", "DELTA.DLT"],
          [floor("DELTA.DLT", 1.25, "--over"), copy_of("DELTA.DLT", 1.5)], whole_file_memory),
    # On the build's disk file system, where the syncs that make a replacement durable cost what they cost there.
    Bench("undelta on disk", "DELTA.DLT", ["undelta", "DELTA.DLT"], [floor("DELTA.DLT", None, "--over")],
          whole_file_memory, on_disk=True),
    # The way back: the container from its pieces (the old one beside them, as a modder has it), the archive
    # from its members, the delta coding of a file; each against cp of the bytes it writes.
    Bench("kvjoin", "baselines/CUT", ["kvjoin"], [copy_of("ALL_ZMD.DAT", 1.5)], joiner_memory),
    Bench("mljoin", "baselines/MEMBERS", ["mljoin", "BENCH.ARC"], [copy_of("BENCH.ARC", 1.5)], joiner_memory),
    Bench("endelta", "DELTA.DLT", ["endelta", "DELTA.DLT", "CODED.DLT"],
          [floor("DELTA.DLT", 1.25, "1"), copy_of("DELTA.DLT", 1.5)], whole_file_memory),
    Bench("kitinfo", "ALL_ZMD.DAT", ["kitinfo", "ALL_ZMD.DAT"],
          [Baseline("stream floor", lambda _: ["stream_floor", "ALL_ZMD.DAT"], 1.30)], whole_file_memory),
    Bench("kitinfo archive", "BENCH.ARC", ["kitinfo", "BENCH.ARC"],
          [Baseline("stream floor", lambda _: ["stream_floor", "BENCH.ARC"], 1.30)], whole_file_memory),
    # The whole round trip, one command each way, against the programs it stands for: cutting and decompressing
    # every piece; compressing the changed pieces again and joining.
    Bench("kitunpack", "ALL_ZMD.DAT", ["kitunpack", "ALL_ZMD.DAT"],
          [Baseline("kvcut + drext batch", lambda _: shell("KIT kvcut > /dev/null && KIT drext BGM*.ZMD > /dev/null"),
                    1.2)], whole_file_memory),
    Bench("kitrepack one piece", "baselines/UNPACKED_ONE", ["kitrepack", "ALL_ZMD.DAT.d"],
          [Baseline("drenc of it + kvjoin",
                    lambda _: shell("KIT drenc BGM05.ZMD > /dev/null && KIT kvjoin > /dev/null"), 1.5,
                    "baselines/CUT_ONE")], whole_file_memory),
    Bench("kitrepack every piece", "baselines/UNPACKED_ALL", ["kitrepack", "ALL_ZMD.DAT.d"],
          [Baseline("drenc batch + kvjoin",
                    lambda _: shell("KIT drenc BGM*.ZMD > /dev/null && KIT kvjoin > /dev/null"), 1.2,
                    "baselines/CUT_ALL")], whole_file_memory),
] + encoder_benches() + finder_worst_benches()

# What make_samples made each file of its sets as, by the names it gives: a member or file named *.LZ is a
# size-prefixed stream, *.ZMD and the pieces of ALL_ZMD.DAT signed streams, anything else plain.
EXPECTED_FORMS = {".LZ": ["size-prefixed-stream"], ".ZMD": ["signed-stream", "container"]}


def check_forms(bin_dir, samples):
    """kitinfo names the form of every sample file, member and piece as make_samples made it."""
    names = sorted(path.name for path in samples.iterdir() if path.name != "complete" and path.is_file())
    out = subprocess.run([str(bin_dir / "kitinfo"), "--json", *names], cwd=samples, capture_output=True, text=True)
    wrong = []
    for report in json.loads(out.stdout):
        name = report["file"]
        if name == "ALL_ZMD.DAT":
            expected = ["container"]
            wrong += [f"{name}: {piece['name']}" for piece in report["pieces"] if not piece["clean"]]
        elif name.endswith(".ARC"):
            expected = ["table-archive"]
            for member in report["members"]:
                member_expected = EXPECTED_FORMS.get(pathlib.Path(member["name"]).suffix, [])
                if member["form"] != member_expected or (member_expected and not member["clean"]):
                    wrong.append(f"{name}: {member['name']} is {member['form']}")
        else:
            expected = EXPECTED_FORMS.get(pathlib.Path(name).suffix, [])
        if report["form"] != expected:
            wrong.append(f"{name} is {report['form']}, made as {expected}")
    if wrong or out.returncode != 0:
        sys.exit(f"kitinfo names forms wrongly in {samples} (status {out.returncode}):\n  " + "\n  ".join(wrong))
    print(f"kitinfo names every form in {samples} right", flush=True)


def program_of(bench):
    return bench.label.split()[0]


def build(build_dir):
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                    "-DKIT_BUILD_BENCHMARKS=ON"], check=True, stdout=subprocess.DEVNULL)
    targets = sorted({program_of(bench) for bench in BENCHES}) + ["classic_decoder", "floor", "lazy_encoder",
                                                                  "make_samples", "stream_floor"]
    # The machine is shared: a few jobs at most.
    subprocess.run(["cmake", "--build", str(build_dir), "-j", str(min(4, os.cpu_count() or 1)), "--target", *targets],
                   check=True, stdout=subprocess.DEVNULL)


def resolve(bin_dir, argv):
    """argv with a program of the kit or of bench/ by its path; any other is a command of the system."""
    program = bin_dir / argv[0]
    return [str(program) if program.exists() else argv[0], *argv[1:]]


def run_in(bin_dir, directory, argv):
    return subprocess.run(resolve(bin_dir, argv), cwd=directory, env=dict(os.environ, KIT_BIN=str(bin_dir)),
                          stdout=subprocess.DEVNULL).returncode


def make_samples(bin_dir, samples, size_mib):
    stamp = samples / "complete"
    if stamp.exists():
        return
    print(f"making {size_mib} MiB samples in {samples} ...", flush=True)
    subprocess.run([str(bin_dir / "make_samples"), "--bench", str(samples), str(size_mib)], check=True)
    stamp.touch()


def make_baseline_inputs(bin_dir, samples):
    """What some baselines start from, in samples/baselines: the decoders' outputs, and the pieces of the
    container for the batch."""
    made = samples / "baselines"
    stamp = made / "complete"
    if stamp.exists():
        return
    made.mkdir(exist_ok=True)
    for name in ["mlext", "drext"]:
        sample = next(bench.sample for bench in BENCHES if bench.label == name)
        with tempfile.TemporaryDirectory(dir=made) as directory:
            shutil.copyfile(samples / sample, pathlib.Path(directory) / sample)
            if run_in(bin_dir, directory, [name, sample]) != 0:
                sys.exit(f"{name} {sample} failed")
            shutil.move(pathlib.Path(directory) / sample, made / f"{sample}.out")
    pieces = made / "PIECES"
    pieces.mkdir(exist_ok=True)
    shutil.copyfile(samples / "ALL_ZMD.DAT", pieces / "ALL_ZMD.DAT")
    if run_in(bin_dir, pieces, ["kvcut", "ALL_ZMD.DAT"]) != 0:
        sys.exit("kvcut failed on the container")
    (pieces / "ALL_ZMD.DAT").unlink()
    stamp.touch()


def make_join_inputs(bin_dir, samples):
    """What the joiners start from, in samples/baselines: the container beside its pieces, the archive beside
    its members."""
    made = samples / "baselines"
    for folder, source, cut in [("CUT", "ALL_ZMD.DAT", ["kvcut"]), ("MEMBERS", "BENCH.ARC", ["mlcut", "BENCH.ARC"])]:
        stamp = made / f"{folder}.complete"
        if stamp.exists():
            continue
        (made / folder).mkdir(parents=True, exist_ok=True)
        shutil.copyfile(samples / source, made / folder / source)
        if run_in(bin_dir, made / folder, cut) != 0:
            sys.exit(f"{cut[0]} failed on {source}")
        stamp.touch()


def make_repack_inputs(bin_dir, samples):
    """What kitrepack starts from, in samples/baselines: the container beside its folder with one piece edited, or
    every piece; and what its baselines start from, the container beside its pieces with the same pieces edited,
    decompressed."""
    made = samples / "baselines"
    for which, edited in [("ONE", ["BGM05.ZMD"]), ("ALL", None)]:
        stamp = made / f"REPACK_{which}.complete"
        if stamp.exists():
            continue
        unpacked, cut = made / f"UNPACKED_{which}", made / f"CUT_{which}"
        for folder in (unpacked, cut):
            shutil.rmtree(folder, ignore_errors=True)
            folder.mkdir(parents=True)
            shutil.copyfile(samples / "ALL_ZMD.DAT", folder / "ALL_ZMD.DAT")
        if run_in(bin_dir, unpacked, ["kitunpack", "ALL_ZMD.DAT"]) != 0 or run_in(bin_dir, cut, ["kvcut"]) != 0:
            sys.exit("kitunpack or kvcut failed on the container")
        pieces = edited or sorted(path.name for path in cut.glob("BGM*.ZMD"))
        if run_in(bin_dir, cut, ["drext", *pieces]) != 0:
            sys.exit("drext failed on the pieces")
        for piece in pieces:
            for path in (unpacked / "ALL_ZMD.DAT.d" / piece, cut / piece):
                with open(path, "ab") as file:
                    file.write(b"one more bar")
        stamp.touch()


def make_encoder_inputs(bin_dir, samples):
    """The decoded content of PREFIXED.LZ, and inputs of its size that are all zeros, one byte or noise."""
    folder = samples / ENCODER_FOLDER
    plain = folder / "PLAIN.BIN"
    if plain.exists():
        return
    folder.mkdir(exist_ok=True)
    shutil.copyfile(samples / "PREFIXED.LZ", plain)
    subprocess.run([str(bin_dir / "mlext"), plain.name], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    size = plain.stat().st_size
    (folder / "ZEROS.BIN").write_bytes(bytes(size))
    (folder / "RUN.BIN").write_bytes(b"A" * size)
    noise = bytearray()
    counter = 0
    while len(noise) < size:
        noise += hashlib.sha256(counter.to_bytes(8, "little")).digest()
        counter += 1
    (folder / "NOISE.BIN").write_bytes(bytes(noise[:size]))


class Run:
    def __init__(self, seconds, peak_bytes, files, digest, size):
        self.seconds = seconds
        self.peak_bytes = peak_bytes
        self.files = files  # how many files the run left besides its input
        self.digest = digest  # of all it left, when asked for
        self.size = size  # of the input's file afterwards, if it is one


def digest_of(paths):
    hashed = hashlib.sha256()
    for path in paths:
        with open(path, "rb") as file:
            for block in iter(lambda: file.read(MIB), b""):
                hashed.update(block)
    return hashed.hexdigest()


def place_input(sample, directory):
    """A fresh copy of the sample in directory: the file itself, or what a folder holds."""
    if sample.is_dir():
        shutil.copytree(sample, directory, dirs_exist_ok=True)
    else:
        shutil.copyfile(sample, directory / sample.name)


def run_once(bin_dir, scratch, sample, argv, digest=False):
    """Runs argv in a fresh directory that holds a fresh copy of the sample."""
    directory = pathlib.Path(tempfile.mkdtemp(dir=scratch))
    try:
        place_input(sample, directory)
        # Nothing of the copy nor of an earlier run is left to be written back while the clock runs, and the
        # kernel has settled after the sync: runs straight after it vary far more.
        os.sync()
        time.sleep(SETTLE_SECONDS)
        # GNU time reports the peak memory of the program alone (of the largest of a batch's processes); a child
        # of this script would also count the memory of the script, which it shares until it starts the program.
        peak = directory.parent / (directory.name + ".peak")
        start = time.perf_counter()
        status = run_in(bin_dir, directory, ["/usr/bin/time", "-f", "%M", "-o", str(peak), *resolve(bin_dir, argv)])
        seconds = time.perf_counter() - start
        if status != 0:
            sys.exit(f"{' '.join(argv)} failed with status {status}")
        peak_bytes = int(peak.read_text().split()[-1]) * 1024
        peak.unlink()
        left = sorted(directory.iterdir())
        input_file = directory / sample.name
        return Run(seconds, peak_bytes, sum(path.name != sample.name for path in left),
                   digest_of(left) if digest else None, input_file.stat().st_size if input_file.is_file() else None)
    finally:
        shutil.rmtree(directory)
        os.sync()


def measure(bench, bin_dir, samples, scratch, pairs):
    """The runs of the program and of each baseline, taking turns at going first."""
    sample = samples / bench.sample
    # The first run learns how many files the program writes, and the decoders are checked against each other.
    program_runs = [run_once(bin_dir, scratch, sample, bench.command, bench.decoder)]
    baseline_runs = [[] for _ in bench.baselines]
    for pair in range(pairs):
        runs = [lambda: program_runs.append(run_once(bin_dir, scratch, sample, bench.command))] if pair else []
        for baseline, runs_of_baseline in zip(bench.baselines, baseline_runs):
            command = baseline.command(program_runs[0].files)
            baseline_sample = samples / baseline.sample if baseline.sample else sample
            checked = bench.decoder and not runs_of_baseline and baseline.name == "classic decoder"
            runs.append(lambda c=command, s=baseline_sample, d=checked, r=runs_of_baseline: r.append(
                run_once(bin_dir, scratch, s, c, d)))
        shift = pair % len(runs)
        for run in runs[shift:] + runs[:shift]:
            run()
    for baseline, runs_of_baseline in zip(bench.baselines, baseline_runs):
        if runs_of_baseline[0].digest is not None and runs_of_baseline[0].digest != program_runs[0].digest:
            sys.exit(f"{bench.label} and the {baseline.name} decode {bench.sample} differently")
    return program_runs, baseline_runs


def callgrind_instructions(bin_dir, scratch, sample, argv):
    directory = pathlib.Path(tempfile.mkdtemp(dir=scratch))
    try:
        shutil.copyfile(sample, directory / sample.name)
        out = directory / "callgrind.out"
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                        str(bin_dir / argv[0]), *argv[1:]], cwd=directory, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for line in out.read_text().splitlines():
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
        sys.exit(f"no instruction count in {out}")
    finally:
        shutil.rmtree(directory)


def mib(size):
    return f"{size / MIB:.1f}"


class Row:
    """A program against one baseline: the ratios of their wall times, pair by pair, and the verdict."""

    def __init__(self, bench, baseline, program_runs, baseline_runs, input_size, medians):
        self.bench = bench
        self.baseline = baseline
        self.ratios = [p.seconds / b.seconds for p, b in zip(program_runs, baseline_runs)]
        self.median = statistics.median(self.ratios)
        self.seconds = statistics.median(r.seconds for r in program_runs)
        self.baseline_seconds = statistics.median(r.seconds for r in baseline_runs)
        self.peak = max(run.peak_bytes for run in program_runs)
        self.baseline_peak = max(run.peak_bytes for run in baseline_runs)
        self.input_size = input_size
        self.limit = bench.memory_target(input_size)
        target = baseline.time_target
        self.target = target(medians) if callable(target) else target
        self.ok = (self.target is None or self.median <= self.target) and self.peak <= self.limit

    def memory(self):
        if self.bench.memory_target is whole_file_memory:
            return f"input + {mib(self.peak - self.input_size)} MiB"
        return f"{mib(self.peak)} MiB"


def rows_of(results, samples):
    medians = {}  # by label and baseline, for targets that depend on another row
    rows = []
    for bench, (program_runs, baseline_runs) in results:
        sample = samples / bench.sample
        input_size = sum(f.stat().st_size for f in sample.iterdir()) if sample.is_dir() else sample.stat().st_size
        for baseline, runs in zip(bench.baselines, baseline_runs):
            row = Row(bench, baseline, program_runs, runs, input_size, medians)
            medians.setdefault(bench.label, {})[baseline.name] = row.median
            rows.append(row)
    return rows


def target_text(row, sign):
    return "" if row.target is None else f"{sign} {row.target:.2f}"


def print_table(rows):
    print()
    print(f"{'program':16} {'baseline':16} {'median':>7} {'min':>7} {'max':>7} {'target':>7}  "
          f"{'time s':>7} {'base s':>7}  {'peak MiB':>8} {'base MiB':>8} {'limit':>6}  verdict")
    for row in rows:
        print(f"{row.bench.label:16} {row.baseline.name:16} {row.median:7.3f} {min(row.ratios):7.3f} "
              f"{max(row.ratios):7.3f} {target_text(row, ''):>7}  {row.seconds:7.3f} {row.baseline_seconds:7.3f}  "
              f"{mib(row.peak):>8} {mib(row.baseline_peak):>8} {mib(row.limit):>6}  {'ok' if row.ok else 'MISSED'}")


def print_markdown(rows, machine, pairs):
    """The table as the README shows it."""
    print(f"\n{machine}; medians of {pairs} pairs:\n")
    print("| program | against | time ratio | target | peak memory |")
    print("|---|---|---|---|---|")
    for row in rows:
        print(f"| {row.bench.label} | {row.baseline.name} | {row.median:.2f} | {target_text(row, '≤') or 'none'} | "
              f"{row.memory()} |")


def write_chart(rows, machine, path):
    """The ratios as horizontal bars, each with its target as a tick: green where it is met."""
    bar_height, gap, label_width, width = 18, 6, 260, 420
    scale = max([row.median for row in rows] + [row.target or 0 for row in rows] + [1.0])
    height = 40 + len(rows) * (bar_height + gap) + 24
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{label_width + width + 60}" height="{height}" '
             f'font-family="sans-serif" font-size="12">',
             f'<text x="4" y="16" font-weight="bold">Wall time against each baseline (lower is faster)</text>',
             f'<text x="4" y="32" fill="#555">{html.escape(machine)}</text>']
    for i, row in enumerate(rows):
        y = 40 + i * (bar_height + gap)
        length = row.median / scale * width
        colour = "#3a8f3a" if row.ok else "#c0392b"
        parts.append(f'<text x="{label_width - 6}" y="{y + 13}" text-anchor="end">'
                     f'{html.escape(row.bench.label)} / {html.escape(row.baseline.name)}</text>')
        parts.append(f'<rect x="{label_width}" y="{y}" width="{length:.1f}" height="{bar_height}" fill="{colour}"/>')
        parts.append(f'<text x="{label_width + length + 4:.1f}" y="{y + 13}">{row.median:.2f}</text>')
        if row.target is not None:
            x = label_width + row.target / scale * width
            parts.append(f'<line x1="{x:.1f}" y1="{y - 2}" x2="{x:.1f}" y2="{y + bar_height + 2}" stroke="#000" '
                         f'stroke-width="2"/>')
    one = label_width + width / scale
    parts.append(f'<line x1="{one:.1f}" y1="36" x2="{one:.1f}" y2="{height - 20}" stroke="#888" '
                 f'stroke-dasharray="3,3"/>')
    parts.append(f'<text x="{one:.1f}" y="{height - 6}" text-anchor="middle" fill="#555">1.0 = the baseline; '
                 f'a black tick marks the target</text>')
    parts.append("</svg>")
    path.write_text("\n".join(parts) + "\n")
    print(f"\nchart: {path}")


def print_encoder_sizes(results):
    """The encoders' results against the lazy encoder's, and each input's time against the mixed content's."""
    encoders = [(bench, runs) for bench, runs in results if bench.baselines[0].name == "lazy encoder"]
    if not encoders:
        return
    print(f"\n{'encoder':24} {'bytes':>12} {'lazy bytes':>12} {'below lazy':>10}  {'time vs mixed':>13}")
    mixed = {bench.command[0]: statistics.median(r.seconds for r in runs[0])
             for bench, runs in encoders if bench.sample.endswith("PLAIN.BIN")}
    for bench, (program_runs, baseline_runs) in encoders:
        ours, lazy = program_runs[0].size, baseline_runs[0][0].size
        seconds = statistics.median(r.seconds for r in program_runs)
        against = seconds / mixed[bench.command[0]] if bench.command[0] in mixed else float("nan")
        verdict = "ok" if ours <= lazy and against <= ENCODER_SLOWEST else "MISSED"
        print(f"{bench.label:24} {ours:12} {lazy:12} {100 * (1 - ours / lazy):9.3f}%  {against:13.2f}  {verdict}")


def print_instructions(bin_dir, samples, scratch):
    print(f"\ninstructions per output byte (callgrind, {CALLGRIND_MIB} MiB of output):")
    output_size = CALLGRIND_MIB * MIB
    for name, sample, classic_header in [("mlext", "PREFIXED.LZ", "size-prefixed"), ("drext", "SIGNED.ZMD", "signed")]:
        ours = callgrind_instructions(bin_dir, scratch, samples / sample, [name, sample]) / output_size
        theirs = callgrind_instructions(bin_dir, scratch, samples / sample,
                                        ["classic_decoder", classic_header, sample]) / output_size
        verdict = "ok" if ours <= INSTRUCTIONS_TARGET else "MISSED"
        print(f"  {name}: {ours:6.2f} (target {INSTRUCTIONS_TARGET})   classic decoder ({classic_header}): "
              f"{theirs:6.2f}   ratio {ours / theirs:.3f}  {verdict}")


def filesystem_of(path):
    """The type of the file system that holds path, from the longest mount point above it."""
    best, kind = "", "unknown"
    with open("/proc/mounts") as mounts:
        for line in mounts:
            fields = line.split()
            if str(path).startswith(fields[1].rstrip("/") + "/") and len(fields[1]) > len(best):
                best, kind = fields[1], fields[2]
    return kind


def describe_machine(scratch):
    model = "unknown processor"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return (f"{datetime.date.today().isoformat()}, {model}, {os.cpu_count()} cores (shared), "
            f"Linux {platform.release()}, runs on {filesystem_of(scratch)} ({scratch.parent})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=pathlib.Path, default=ROOT / "build" / "bench")
    parser.add_argument("--size", type=int, default=256, help="MiB of each sample (256)")
    parser.add_argument("--pairs", type=int, default=5, help="runs of each program and its baselines (5)")
    parser.add_argument("--only", nargs="+", metavar="PROGRAM",
                        help="run only these programs' benchmarks, or the rows of these labels")
    parser.add_argument("--no-callgrind", action="store_true", help="skip the instruction counts")
    parser.add_argument("--scratch", type=pathlib.Path, default=pathlib.Path("/dev/shm"),
                        help="where the runs take place, a tmpfs (/dev/shm)")
    parser.add_argument("--chart", type=pathlib.Path, default=ROOT / "bench" / "ratios.svg",
                        help="the SVG chart of the ratios (bench/ratios.svg)")
    args = parser.parse_args()
    if args.pairs < 1:
        parser.error("--pairs must be at least 1")
    for tool in ["cmake", "/usr/bin/time", "cp"] + ([] if args.no_callgrind else ["valgrind"]):
        if shutil.which(tool) is None:
            parser.error(f"{tool} is needed (Debian: cmake, time, coreutils, valgrind)")

    build_dir = args.build.resolve()
    build(build_dir)
    bin_dir = build_dir / "bin"
    samples = build_dir / f"samples-{args.size}"
    make_samples(bin_dir, samples, args.size)
    make_encoder_inputs(bin_dir, samples)
    make_finder_worst_inputs(samples)
    check_forms(bin_dir, samples)
    make_baseline_inputs(bin_dir, samples)
    make_join_inputs(bin_dir, samples)
    make_repack_inputs(bin_dir, samples)
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="kit-bench-", dir=args.scratch))
    disk_scratch = build_dir / "runs"
    disk_scratch.mkdir(exist_ok=True)
    try:
        small_set = scratch / "small-samples"
        subprocess.run([str(bin_dir / "make_samples"), "--small", str(small_set)], check=True,
                       stdout=subprocess.DEVNULL)
        check_forms(bin_dir, small_set)
        machine = describe_machine(scratch)
        results = []
        for bench in BENCHES:
            if args.only and program_of(bench) not in args.only and bench.label not in args.only:
                continue
            print(f"{bench.label} against the {', '.join(b.name for b in bench.baselines)}, {args.pairs} pairs ...",
                  flush=True)
            results.append((bench, measure(bench, bin_dir, samples, disk_scratch if bench.on_disk else scratch,
                                           args.pairs)))
        rows = rows_of(results, samples)
        print_table(rows)
        print_encoder_sizes(results)
        print_markdown(rows, machine, args.pairs)
        write_chart(rows, machine, args.chart)

        if not args.no_callgrind:
            small = build_dir / f"samples-{CALLGRIND_MIB}"
            make_samples(bin_dir, small, CALLGRIND_MIB)
            print_instructions(bin_dir, small, scratch)
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
