#!/usr/bin/env python3
"""Whole-process benchmarks: each program of the kit against its baselines.

    python3 bench/run.py [--build DIR] [--size MIB] [--pairs N] [--only PROGRAM...] [--no-callgrind]
                         [--scratch DIR] [--chart FILE]

Builds the kit and bench/ in Release into DIR (build/bench), makes the samples
with make_samples once (DIR/samples-MIB; delete it to make them again), checks
that kitrepack --rebuild gives back each sample kitunpack takes apart, then
runs each program and its baselines in turn, N times (5), each on a fresh copy
of its input in a fresh directory on a tmpfs (/dev/shm), and prints the ratio
of their wall times (median, min and max over the pairs) and the peak resident
memory of each, then the table as the README shows it, and draws the ratios as
an SVG chart (bench/ratios.svg). The baselines: for mlext and drext the classic
getc/putc decoder, and cp of their output; for kvcut, mlcut and undelta the
floor of their design (reading the input whole into fresh memory and writing
its bytes out as as many files), and cp of the same files; cp over a file of
the old size for what replaces a file (undelta and endelta in place, kvjoin,
mljoin); for mlenc and drenc the lazy hash-chain encoder that makes the
samples, on the decoded content of PREFIXED.LZ and on zeros, one repeated byte
and incompressible bytes of the same size, then the sizes both leave. The
batches: drext once per piece of the container against the classic decoder the
same way and an empty program the same way; one run of drext over the pieces
and of mlext over the archive's members, on the tmpfs and on the build's own
file system (DIR/runs), against the classic decoder a process a file and the
floor of writing and syncing the same files; one run of drenc and mlenc over
the same decoded, against the lazy encoder a process a file. undelta in place
runs once more on DIR/runs, where the syncs of a durable replacement cost what
they cost on a disk. Last, the instructions per output byte of both decoders
and of the classic one, counted by callgrind on 16 MiB of output.

A program joins with a Bench in rows/programs.py or rows/batches.py: its
command, its sample and its baselines, each with the most its time ratio may be.
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import tempfile

import rows.batches
import rows.programs
from rows.inputs import (check_forms, check_round_trips, make_baseline_inputs, make_batch_inputs,
                         make_encoder_inputs, make_join_inputs, make_over_inputs, make_repack_inputs, make_samples)
from rows.finder_worst import BENCHES as FINDER_WORST_BENCHES, make_finder_worst_inputs
from rows.measure import measure
from rows.model import ROOT
from rows.report import (CALLGRIND_MIB, describe_machine, print_encoder_sizes, print_instructions,
                         print_markdown, print_start_costs, print_table, rows_of, write_chart)

BENCHES = rows.programs.BENCHES + FINDER_WORST_BENCHES + rows.batches.BENCHES


def program_of(bench):
    return bench.label.split()[0]


def build(build_dir):
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                    "-DKIT_BUILD_BENCHMARKS=ON"], check=True, stdout=subprocess.DEVNULL)
    targets = sorted({program_of(bench) for bench in BENCHES}) + ["batch_floor", "classic_decoder", "empty_program",
                                                                  "floor", "lazy_encoder", "make_samples",
                                                                  "stream_floor"]
    # The machine is shared: a few jobs at most.
    subprocess.run(["cmake", "--build", str(build_dir), "-j", str(min(4, os.cpu_count() or 1)), "--target", *targets],
                   check=True, stdout=subprocess.DEVNULL)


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
    check_forms(bin_dir, samples)
    check_round_trips(bin_dir, samples)
    make_baseline_inputs(bin_dir, samples)
    make_join_inputs(bin_dir, samples)
    make_repack_inputs(bin_dir, samples)
    make_batch_inputs(bin_dir, samples)
    make_finder_worst_inputs(samples)
    make_over_inputs(samples, ["ALL_ZMD.DAT", "BENCH.ARC", "DELTA.DLT"])
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="kit-bench-", dir=args.scratch))
    disk_scratch = build_dir / "runs"
    disk_scratch.mkdir(exist_ok=True)
    try:
        small_set = scratch / "small-samples"
        subprocess.run([str(bin_dir / "make_samples"), "--small", str(small_set)], check=True,
                       stdout=subprocess.DEVNULL)
        check_forms(bin_dir, small_set)
        machine = describe_machine(scratch, disk_scratch)
        results = []
        for bench in BENCHES:
            if args.only and program_of(bench) not in args.only and bench.label not in args.only:
                continue
            print(f"{bench.label} against the {', '.join(b.name for b in bench.baselines)}, {args.pairs} pairs ...",
                  flush=True)
            results.append((bench, measure(bench, bin_dir, samples, disk_scratch if bench.on_disk else scratch,
                                           args.pairs)))
        table = rows_of(results, samples)
        print_table(table)
        print_encoder_sizes(results)
        print_start_costs(results)
        print_markdown(table, machine, args.pairs)
        write_chart(table, machine, args.chart)

        if not args.no_callgrind:
            small = build_dir / f"samples-{CALLGRIND_MIB}"
            make_samples(bin_dir, small, CALLGRIND_MIB)
            print_instructions(bin_dir, small, scratch)
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()

