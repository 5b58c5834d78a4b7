"""The rows of each program on one file, or on the one container or archive it cuts or joins."""

from rows.model import (ENCODER_FOLDER, ENCODER_INPUTS, Baseline, Bench, classic, copy_each, copy_of, copy_over,
                        decoder_memory, encoder_memory, floor, joiner_memory, repack_memory, shell,
                        whole_file_memory)


def encoder_benches():
    benches = []
    for program, form in [("mlenc", "size-prefixed"), ("drenc", "signed")]:
        for sample, what in [("PLAIN.BIN", "mixed")] + list(ENCODER_INPUTS.items()):
            if program == "drenc" and sample != "PLAIN.BIN":
                continue
            # On the mixed content no slower than the lazy encoder, byte-optimal all the same, on the cores.
            lazy = Baseline("lazy encoder", lambda _, form=form, sample=sample: ["lazy_encoder", form, sample],
                            1.0 if sample == "PLAIN.BIN" else None)
            benches.append(Bench(f"{program} {what}", f"{ENCODER_FOLDER}/{sample}", [program, sample], [lazy],
                                 encoder_memory))
    return benches


def one_piece_target(ratios):
    """kitrepack's time t within drenc + kvjoin (b) and half of kvjoin alone (k) more: t <= b + k / 2 is
    t / b <= 1 / (1 - 0.5 / (t / k)), from the ratio to kvjoin measured first."""
    left = 1 - 0.5 / ratios["kitrepack one piece"]["kvjoin"]
    return 1 / left if left > 0 else float("inf")


# Where a program replaces a file, or writes many, cp of one new file of the same bytes is kept beside the fair
# copy without a target, so that the chart still shows what the code gained against it.
BENCHES = [
    Bench("mlext", "PREFIXED.LZ", ["mlext", "PREFIXED.LZ"],
          [classic("size-prefixed", "PREFIXED.LZ"), copy_of("baselines/PREFIXED.LZ.out", 1.6, "cp of the output")],
          decoder_memory, decoder=True),
    Bench("drext", "SIGNED.ZMD", ["drext", "SIGNED.ZMD"],
          [classic("signed", "SIGNED.ZMD"), copy_of("baselines/SIGNED.ZMD.out", 1.6, "cp of the output")],
          decoder_memory, decoder=True),
    # The splitters against cp of the same files they write, in one process.
    Bench("kvcut", "ALL_ZMD.DAT", ["kvcut"],
          [floor("ALL_ZMD.DAT", 1.15), copy_of("ALL_ZMD.DAT", None),
           copy_each("baselines/PIECES", "BGM*.ZMD", 1.5, "cp of the pieces")], whole_file_memory),
    Bench("mlcut", "BENCH.ARC", ["mlcut", "BENCH.ARC"],
          [floor("BENCH.ARC", 1.20), copy_of("BENCH.ARC", None),
           copy_each("baselines/MEMBER_FILES", "M*.LZ", 1.5, "cp of the members")], whole_file_memory),
    Bench("undelta", "DELTA.DLT", ["undelta", "DELTA.DLT", "WAVE.PCM"],
          [floor("DELTA.DLT", 1.25, "1"), copy_of("DELTA.DLT", 1.5)], whole_file_memory),
    # In place, as the chain uses it; so the floor writes back over its input, and drops its old content, and cp
    # copies over a file of the old size.
    Bench("undelta in place", "DELTA.DLT", ["undelta", "DELTA.DLT"],
          [floor("DELTA.DLT", 1.25, "--over"), copy_of("DELTA.DLT", None), copy_over("DELTA.DLT", 1.5)],
          whole_file_memory),
    # On the build's disk file system, where the syncs that make a replacement durable cost what they cost there.
    Bench("undelta on disk", "DELTA.DLT", ["undelta", "DELTA.DLT"], [floor("DELTA.DLT", None, "--over")],
          whole_file_memory, on_disk=True),
    # The way back: the container from its pieces (the old one beside them, as a modder has it), the archive
    # from its members, the delta coding of a file; each against cp of the bytes it writes, over the old file
    # where it replaces one.
    Bench("kvjoin", "baselines/CUT", ["kvjoin"], [copy_of("ALL_ZMD.DAT", None), copy_over("ALL_ZMD.DAT", 1.5)],
          joiner_memory),
    Bench("mljoin", "baselines/MEMBERS", ["mljoin", "BENCH.ARC"],
          [copy_of("BENCH.ARC", None), copy_over("BENCH.ARC", 1.5)], joiner_memory),
    Bench("endelta", "DELTA.DLT", ["endelta", "DELTA.DLT", "CODED.DLT"],
          [floor("DELTA.DLT", 1.25, "1"), copy_of("DELTA.DLT", 1.5)], whole_file_memory),
    Bench("endelta in place", "DELTA.DLT", ["endelta", "DELTA.DLT"],
          [floor("DELTA.DLT", 1.25, "--over"), copy_of("DELTA.DLT", None), copy_over("DELTA.DLT", 1.5)],
          whole_file_memory),
    Bench("kitinfo", "ALL_ZMD.DAT", ["kitinfo", "ALL_ZMD.DAT"],
          [Baseline("stream floor", lambda _: ["stream_floor", "ALL_ZMD.DAT"], 1.30)], whole_file_memory),
    Bench("kitinfo archive", "BENCH.ARC", ["kitinfo", "BENCH.ARC"],
          [Baseline("stream floor", lambda _: ["stream_floor", "BENCH.ARC"], 1.30)], whole_file_memory),
    # The whole round trip, one command each way, against the programs it stands for: cutting and decompressing
    # every piece; compressing the changed pieces again and joining.
    Bench("kitunpack", "ALL_ZMD.DAT", ["kitunpack", "ALL_ZMD.DAT"],
          [Baseline("kvcut + drext batch", lambda _: shell("KIT kvcut > /dev/null && KIT drext BGM*.ZMD > /dev/null"),
                    1.2)], whole_file_memory),
    # With one piece changed it may take, besides drenc of it and kvjoin, half of kvjoin's time for its checks. Both
    # stream their result as the joiners do, whatever the size.
    Bench("kitrepack one piece", "baselines/UNPACKED_ONE", ["kitrepack", "ALL_ZMD.DAT.d"],
          [Baseline("kvjoin", lambda _: ["kvjoin"], None, "baselines/CUT"),
           Baseline("drenc of it + kvjoin",
                    lambda _: shell("KIT drenc BGM05.ZMD > /dev/null && KIT kvjoin > /dev/null"),
                    one_piece_target, "baselines/CUT_ONE")], joiner_memory),
    Bench("kitrepack every piece", "baselines/UNPACKED_ALL", ["kitrepack", "ALL_ZMD.DAT.d"],
          [Baseline("drenc batch + kvjoin",
                    lambda _: shell("KIT drenc BGM*.ZMD > /dev/null && KIT kvjoin > /dev/null"), 1.2,
                    "baselines/CUT_ALL")], repack_memory),
] + encoder_benches()
