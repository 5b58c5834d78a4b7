"""The rows of a batch: every piece of the bench container, or every member of the bench archive, decoded or
encoded one process a file, or by one run given every name."""

from rows.model import (EMPTY_PROGRAM, LARGEST_FILE, Baseline, Bench, decoder_memory, each_file, encoder_memory, fixed,
                        per_file_at_once, shell)

# The files of a batch, as kvcut and mlcut leave them (make_batch_inputs), and the form of their streams.
PIECES = ("baselines/PIECES", "BGM*.ZMD", "signed")
MEMBERS = ("baselines/MEMBER_FILES", "M*.LZ", "size-prefixed")
# The same decoded, for the encoders.
DECODED = {"drenc": ("baselines/DECODED_PIECES", "BGM*.ZMD", "signed"),
           "mlenc": ("baselines/DECODED_MEMBERS", "M*.LZ", "size-prefixed")}


def one_process_a_piece():
    """drext once per piece, as users have run a batch, against the classic decoder the same way, and against an
    empty program linked as the kit's are: what drext costs beyond starting processes, which are beyond its
    reach."""
    folder, pattern, form = PIECES
    return Bench("drext per piece", folder, each_file(pattern, ["drext"]),
                 [Baseline("classic decoder", fixed(each_file(pattern, ["classic_decoder", form])), None,
                           decodes=True),
                  Baseline(EMPTY_PROGRAM, fixed(each_file(pattern, ["empty_program"])), None)],
                 decoder_memory, decoder=True)


def decoder_runs():
    """One run given every name, on the tmpfs and on the build's disk file system, where every result is made
    durable: against the classic decoder one process a file, and against the floor of writing and syncing the
    same files in one process."""
    benches = []
    for program, (folder, pattern, form) in [("drext", PIECES), ("mlext", MEMBERS)]:
        for where, on_disk, goal, floor_goal in [("", False, 0.05, 1.5), (" on disk", True, 0.1, 1.3)]:
            benches.append(Bench(
                f"{program} one run{where}", folder, shell(f"KIT {program} {pattern}"),
                [Baseline("classic per file", fixed(each_file(pattern, ["classic_decoder", form])), goal,
                          decodes=True),
                 Baseline("batch floor", fixed(shell(f"KIT batch_floor {form} {pattern}")), floor_goal)],
                per_file_at_once(decoder_memory(0)), decoder=True, on_disk=on_disk))
    return benches


def encoder_runs():
    """One run given every name, on the tmpfs, against the lazy encoder one process a file."""
    return [Bench(f"{program} one run", folder, shell(f"KIT {program} {pattern}"),
                  [Baseline("lazy per file", fixed(each_file(pattern, ["lazy_encoder", form])), 0.15)],
                  per_file_at_once(encoder_memory(LARGEST_FILE)))
            for program, (folder, pattern, form) in DECODED.items()]


BENCHES = [one_process_a_piece()] + decoder_runs() + encoder_runs()
