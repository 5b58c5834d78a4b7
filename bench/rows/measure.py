"""How a row is measured: each run on a fresh copy of its input in a fresh directory, the program and its
baselines taking turns, each run's wall time and peak memory."""

import hashlib
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

from rows.inputs import resolve, run_in
from rows.model import MIB

SETTLE_SECONDS = 1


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
            checked = bench.decoder and baseline.decodes and not runs_of_baseline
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

