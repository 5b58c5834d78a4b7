#!/usr/bin/env python3
"""Whole-process benchmarks: each program of the kit against its baseline.

    python3 bench/run.py [--build DIR] [--size MIB] [--pairs N] [--only PROGRAM...] [--no-callgrind]

Builds the kit and bench/ in Release into DIR (build/bench), makes the samples
with make_samples once (DIR/samples-MIB; delete it to make them again), then
runs each program and its baseline in turn, N times (5), each on a
fresh copy of its input in a fresh directory, and prints the ratio of their
wall times (median, min and max over the pairs) and the peak resident memory
of each. The baselines are the classic getc/putc decoder for mlext and drext,
for kvcut, mlcut and undelta the floor of their design: reading the input
whole into fresh memory and writing its bytes out as as many files, and for
mlenc and drenc the lazy hash-chain encoder that makes the samples, on the
decoded content of PREFIXED.LZ and on zeros, one repeated byte and
incompressible bytes of the same size; then the sizes both leave. Last, the
instructions per output byte of both decoders and of the classic one, counted
by callgrind on 16 MiB of output.
"""

import argparse
import hashlib
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
MIB = 1 << 20
CALLGRIND_MIB = 16
SETTLE_SECONDS = 1


class Bench:
    """One program against its baseline, on one sample."""

    def __init__(self, label, sample, command, baseline_name, baseline, time_target, memory_target):
        # time_target None: no target against the baseline (an encoder's input other than the mixed content)
        self.label = label
        self.sample = sample  # the input's file name, in the samples and in the run's directory
        self.command = command  # the program and its arguments
        self.baseline_name = baseline_name
        self.baseline = baseline  # the baseline's command, given the files the program left besides its input
        self.time_target = time_target
        self.memory_target = memory_target  # a function of the input's size in bytes

    @property
    def decoder(self):
        return self.baseline_name == "classic decoder"


def decoder_memory(_input_size):
    return 8 * MIB


def whole_file_memory(input_size):
    return input_size + 16 * MIB


def encoder_memory(input_size):
    return 2 * input_size + 16 * MIB


# The inputs of the encoders besides the mixed content, and how long each may take against the mixed one. They
# lie in a folder of the samples' own, beside the sample sets.
ENCODER_FOLDER = "encoder"
ENCODER_INPUTS = {"ZEROS.BIN": "all zeros", "RUN.BIN": "one repeated byte", "NOISE.BIN": "incompressible"}
ENCODER_SLOWEST = 4.0


def encoder_benches():
    benches = []
    for program, form in [("mlenc", "size-prefixed"), ("drenc", "signed")]:
        for sample, what in [("PLAIN.BIN", "mixed")] + list(ENCODER_INPUTS.items()):
            if program == "drenc" and sample != "PLAIN.BIN":
                continue
            benches.append(Bench(f"{program} {what}", f"{ENCODER_FOLDER}/{sample}", [program, sample], "lazy encoder",
                                 lambda _, form=form, sample=sample: ["lazy_encoder", form, sample],
                                 2.0 if sample == "PLAIN.BIN" else None, encoder_memory))
    return benches


BENCHES = [
    Bench("mlext", "PREFIXED.LZ", ["mlext", "PREFIXED.LZ"], "classic decoder",
          lambda _: ["classic_decoder", "size-prefixed", "PREFIXED.LZ"], 0.33, decoder_memory),
    Bench("drext", "SIGNED.ZMD", ["drext", "SIGNED.ZMD"], "classic decoder",
          lambda _: ["classic_decoder", "signed", "SIGNED.ZMD"], 0.33, decoder_memory),
    Bench("kvcut", "ALL_ZMD.DAT", ["kvcut"], "floor",
          lambda files: ["floor", "ALL_ZMD.DAT", str(files)], 1.15, whole_file_memory),
    Bench("mlcut", "BENCH.ARC", ["mlcut", "BENCH.ARC"], "floor",
          lambda files: ["floor", "BENCH.ARC", str(files)], 1.20, whole_file_memory),
    Bench("undelta", "DELTA.DLT", ["undelta", "DELTA.DLT", "WAVE.PCM"], "floor",
          lambda _: ["floor", "DELTA.DLT", "1"], 1.25, whole_file_memory),
    # In place, as the chain uses it; so the floor writes back over its input, and drops its old content.
    Bench("undelta in place", "DELTA.DLT", ["undelta", "DELTA.DLT"], "floor",
          lambda _: ["floor", "DELTA.DLT", "--over"], 1.25, whole_file_memory),
    Bench("kitinfo", "ALL_ZMD.DAT", ["kitinfo", "ALL_ZMD.DAT"], "stream floor",
          lambda _: ["stream_floor", "ALL_ZMD.DAT"], 1.30, whole_file_memory),
    Bench("kitinfo archive", "BENCH.ARC", ["kitinfo", "BENCH.ARC"], "stream floor",
          lambda _: ["stream_floor", "BENCH.ARC"], 1.30, whole_file_memory),
] + encoder_benches()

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


def build(build_dir):
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                    "-DKIT_BUILD_BENCHMARKS=ON"], check=True, stdout=subprocess.DEVNULL)
    targets = sorted({bench.command[0] for bench in BENCHES}) + ["classic_decoder", "floor", "lazy_encoder",
                                                                  "make_samples", "stream_floor"]
    subprocess.run(["cmake", "--build", str(build_dir), "-j", str(os.cpu_count() or 1), "--target", *targets],
                   check=True, stdout=subprocess.DEVNULL)


def make_samples(bin_dir, samples, size_mib):
    stamp = samples / "complete"
    if stamp.exists():
        return
    print(f"making {size_mib} MiB samples in {samples} ...", flush=True)
    subprocess.run([str(bin_dir / "make_samples"), "--bench", str(samples), str(size_mib)], check=True)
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
        self.size = size  # of the input's file afterwards


def digest_of(paths):
    hashed = hashlib.sha256()
    for path in paths:
        with open(path, "rb") as file:
            for block in iter(lambda: file.read(MIB), b""):
                hashed.update(block)
    return hashed.hexdigest()


def run_once(bin_dir, scratch, sample, argv, digest=False):
    """Runs argv in a fresh directory that holds a fresh copy of the sample."""
    directory = pathlib.Path(tempfile.mkdtemp(dir=scratch))
    try:
        shutil.copyfile(sample, directory / sample.name)
        # Nothing of the copy nor of an earlier run is left to be written back while the clock runs, and the
        # kernel has settled after the sync: runs straight after it vary far more.
        os.sync()
        time.sleep(SETTLE_SECONDS)
        # GNU time reports the peak memory of the program alone; a child of this script would also count the
        # memory of the script, which it shares until it starts the program.
        peak = directory.parent / (directory.name + ".peak")
        start = time.perf_counter()
        status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(peak), str(bin_dir / argv[0]), *argv[1:]],
                                cwd=directory, stdout=subprocess.DEVNULL).returncode
        seconds = time.perf_counter() - start
        if status != 0:
            sys.exit(f"{' '.join(argv)} failed with status {status}")
        peak_bytes = int(peak.read_text().split()[-1]) * 1024
        peak.unlink()
        left = sorted(directory.iterdir())
        return Run(seconds, peak_bytes, sum(path.name != sample.name for path in left),
                   digest_of(left) if digest else None, (directory / sample.name).stat().st_size)
    finally:
        shutil.rmtree(directory)
        os.sync()


def measure(bench, bin_dir, samples, scratch, pairs):
    """The runs of the program and of its baseline, taking turns at going first."""
    sample = samples / bench.sample
    # The first pair learns how many files the program writes, and checks the decoders against each other.
    program_runs = [run_once(bin_dir, scratch, sample, bench.command, bench.decoder)]
    baseline_command = bench.baseline(program_runs[0].files)
    baseline_runs = [run_once(bin_dir, scratch, sample, baseline_command, bench.decoder)]
    if bench.decoder and program_runs[0].digest != baseline_runs[0].digest:
        sys.exit(f"{bench.label} and the classic decoder decode {bench.sample} differently")
    for pair in range(1, pairs):
        program_run = lambda: program_runs.append(run_once(bin_dir, scratch, sample, bench.command))
        baseline_run = lambda: baseline_runs.append(run_once(bin_dir, scratch, sample, baseline_command))
        for run in (baseline_run, program_run) if pair % 2 else (program_run, baseline_run):
            run()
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


def print_table(results, samples):
    print()
    print(f"{'program':16} {'baseline':16} {'median':>7} {'min':>7} {'max':>7} {'target':>7}  "
          f"{'time s':>7} {'base s':>7}  {'peak MiB':>8} {'base MiB':>8} {'limit':>6}  verdict")
    for bench, (program_runs, baseline_runs) in results:
        ratios = [p.seconds / b.seconds for p, b in zip(program_runs, baseline_runs)]
        peak = max(run.peak_bytes for run in program_runs)
        limit = bench.memory_target((samples / bench.sample).stat().st_size)
        median = statistics.median(ratios)
        in_time = bench.time_target is None or median <= bench.time_target
        verdict = "ok" if in_time and peak <= limit else "MISSED"
        target = "-" if bench.time_target is None else f"{bench.time_target:.2f}"
        print(f"{bench.label:16} {bench.baseline_name:16} {median:7.3f} {min(ratios):7.3f} {max(ratios):7.3f} "
              f"{target:>7}  {statistics.median(r.seconds for r in program_runs):7.3f} "
              f"{statistics.median(r.seconds for r in baseline_runs):7.3f}  {mib(peak):>8} "
              f"{mib(max(r.peak_bytes for r in baseline_runs)):>8} {mib(limit):>6}  {verdict}")


def print_encoder_sizes(results):
    """The encoders' results against the lazy encoder's, and each input's time against the mixed content's."""
    encoders = [(bench, runs) for bench, runs in results if bench.baseline_name == "lazy encoder"]
    if not encoders:
        return
    print(f"\n{'encoder':24} {'bytes':>12} {'lazy bytes':>12} {'below lazy':>10}  {'time vs mixed':>13}")
    mixed = {bench.command[0]: statistics.median(r.seconds for r in runs[0])
             for bench, runs in encoders if bench.sample.endswith("PLAIN.BIN")}
    for bench, (program_runs, baseline_runs) in encoders:
        ours, lazy = program_runs[0].size, baseline_runs[0].size
        seconds = statistics.median(r.seconds for r in program_runs)
        against = seconds / mixed[bench.command[0]] if bench.command[0] in mixed else float("nan")
        verdict = "ok" if ours <= lazy and against <= ENCODER_SLOWEST else "MISSED"
        print(f"{bench.label:24} {ours:12} {lazy:12} {100 * (1 - ours / lazy):9.3f}%  {against:13.2f}  {verdict}")


def print_instructions(bin_dir, samples, scratch):
    print(f"\ninstructions per output byte (callgrind, {CALLGRIND_MIB} MiB of output):")
    output_size = CALLGRIND_MIB * MIB
    for name, sample, classic in [("mlext", "PREFIXED.LZ", "size-prefixed"), ("drext", "SIGNED.ZMD", "signed")]:
        ours = callgrind_instructions(bin_dir, scratch, samples / sample, [name, sample]) / output_size
        theirs = callgrind_instructions(bin_dir, scratch, samples / sample,
                                        ["classic_decoder", classic, sample]) / output_size
        verdict = "ok" if ours / theirs <= 0.20 else "MISSED"
        print(f"  {name}: {ours:6.2f}   classic decoder ({classic}): {theirs:6.2f}   "
              f"ratio {ours / theirs:.3f} (target 0.20)  {verdict}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=pathlib.Path, default=ROOT / "build" / "bench")
    parser.add_argument("--size", type=int, default=256, help="MiB of each sample (256)")
    parser.add_argument("--pairs", type=int, default=5, help="runs of each program and its baseline (5)")
    parser.add_argument("--only", nargs="+", metavar="PROGRAM", help="run only these programs' benchmarks")
    parser.add_argument("--no-callgrind", action="store_true", help="skip the instruction counts")
    args = parser.parse_args()
    if args.pairs < 1:
        parser.error("--pairs must be at least 1")
    for tool in ["cmake", "/usr/bin/time"] + ([] if args.no_callgrind else ["valgrind"]):
        if shutil.which(tool) is None:
            parser.error(f"{tool} is needed (Debian: cmake, time, valgrind)")

    build_dir = args.build.resolve()
    build(build_dir)
    bin_dir = build_dir / "bin"
    samples = build_dir / f"samples-{args.size}"
    make_samples(bin_dir, samples, args.size)
    make_encoder_inputs(bin_dir, samples)
    scratch = build_dir / "runs"
    scratch.mkdir(exist_ok=True)
    small_set = scratch / "small-samples"
    subprocess.run([str(bin_dir / "make_samples"), "--small", str(small_set)], check=True, stdout=subprocess.DEVNULL)
    check_forms(bin_dir, small_set)
    check_forms(bin_dir, samples)

    results = []
    for bench in BENCHES:
        if args.only and bench.command[0] not in args.only:
            continue
        print(f"{bench.label} against the {bench.baseline_name}, {args.pairs} pairs ...", flush=True)
        results.append((bench, measure(bench, bin_dir, samples, scratch, args.pairs)))
    print_table(results, samples)
    print_encoder_sizes(results)

    if not args.no_callgrind:
        small = build_dir / f"samples-{CALLGRIND_MIB}"
        make_samples(bin_dir, small, CALLGRIND_MIB)
        print_instructions(bin_dir, small, scratch)


if __name__ == "__main__":
    main()
