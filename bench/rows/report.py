"""How the rows are shown: the table, the table as the README shows it, the chart, the encoders' sizes and the
decoders' instruction counts."""

import datetime
import html
import os
import platform
import statistics

from rows.measure import callgrind_instructions
from rows.model import EMPTY_PROGRAM, ENCODER_SLOWEST, MIB, whole_file_memory

CALLGRIND_MIB = 16
INSTRUCTIONS_TARGET = 4.0  # per output byte, for either decoder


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
    rows = []
    medians = {}  # by label and baseline, for targets that depend on another row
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
    print(f"{'program':22} {'baseline':18} {'median':>7} {'min':>7} {'max':>7} {'target':>7}  "
          f"{'time s':>7} {'base s':>7}  {'peak MiB':>8} {'base MiB':>8} {'limit':>6}  verdict")
    for row in rows:
        print(f"{row.bench.label:22} {row.baseline.name:18} {row.median:7.3f} {min(row.ratios):7.3f} "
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
    """The ratios as horizontal bars, each with its target as a tick: green where it is met, grey where there is
    none and the row is there to compare."""
    bar_height, gap, label_width, width = 18, 6, 300, 420
    scale = max([row.median for row in rows] + [row.target or 0 for row in rows] + [1.0])
    height = 40 + len(rows) * (bar_height + gap) + 24
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{label_width + width + 60}" height="{height}" '
             f'font-family="sans-serif" font-size="12">',
             f'<text x="4" y="16" font-weight="bold">Wall time against each baseline (lower is faster)</text>',
             f'<text x="4" y="32" fill="#555">{html.escape(machine)}</text>']
    for i, row in enumerate(rows):
        y = 40 + i * (bar_height + gap)
        length = row.median / scale * width
        colour = "#c0392b" if not row.ok else "#3a8f3a" if row.target is not None else "#999999"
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
                 f'a black tick marks the target (a grey bar has none)</text>')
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


def print_start_costs(results):
    """What a program run once a file costs beyond starting and ending its processes, for each file."""
    for bench, (program_runs, baseline_runs) in results:
        for baseline, runs in zip(bench.baselines, baseline_runs):
            if baseline.name == EMPTY_PROGRAM:
                beyond = statistics.median(p.seconds - b.seconds for p, b in zip(program_runs, runs))
                print(f"\n{bench.label}: {1000 * beyond / program_runs[0].files:.3f} ms a file beyond starting "
                      f"and ending a process ({program_runs[0].files} files)")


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


def describe_machine(scratch, disk_scratch):
    model = "unknown processor"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return (f"{datetime.date.today().isoformat()}, {model}, {os.cpu_count()} cores (shared), "
            f"Linux {platform.release()}, runs on {filesystem_of(scratch)} ({scratch.parent}), those on disk on "
            f"{filesystem_of(disk_scratch)}")

