"""The match finder's worst cases: inputs made to slow a match finder, FINDER_MIB MiB each, for mlenc against
mlenc on as much of the mixed content, in the same run and on the same threads: each may take at most
FINDER_SLOWEST times as long. There is no hash left in the finder; the three-byte keys that all hashed alike in
the one it replaced stay as a row."""

import hashlib

from rows.model import ENCODER_FOLDER, MIB, Baseline, Bench, encoder_memory, fixed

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
    mixed = Baseline("mlenc mixed", fixed(["mlenc", "MIXED.BIN"]), FINDER_SLOWEST, f"{FINDER_FOLDER}/MIXED.BIN")
    return [Bench(f"mlenc worst: {what}", f"{FINDER_FOLDER}/{name}", ["mlenc", name], [mixed], encoder_memory)
            for name, what in finder_worst_inputs().items()]


BENCHES = finder_worst_benches()
