"""What a row is: a program's command on a sample, against baselines, each with the most its time ratio may be;
and the kinds of baseline and memory target the rows share."""

import os
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
MIB = 1 << 20


class Baseline:
    """What a program is measured against, and the most its wall-time ratio to it may be."""

    def __init__(self, name, command, time_target, sample=None, decodes=False):
        self.name = name
        self.command = command  # the baseline's command, given the files the program left besides its input
        self.time_target = time_target  # a number, None for none, or a function of the medians so far by label
        self.sample = sample  # the baseline's own input, when it is not the program's
        self.decodes = decodes  # it leaves what the program leaves, byte for byte: a decoder's output is checked


class Bench:
    """One program against its baselines, on one sample."""

    def __init__(self, label, sample, command, baselines, memory_target, decoder=False, on_disk=False):
        self.label = label
        self.sample = sample  # the input's name, in the samples and in the run's directory: a file or a folder
        self.command = command  # the program and its arguments
        self.baselines = baselines
        self.memory_target = memory_target  # a function of the input's size in bytes
        self.decoder = decoder  # its output is checked against its baselines' that decode
        self.on_disk = on_disk  # run in DIR/runs on the build's file system instead of the tmpfs


def decoder_memory(_input_size):
    return 8 * MIB


def whole_file_memory(input_size):
    return input_size + 16 * MIB


def joiner_memory(_input_size):
    return 16 * MIB  # the parts pass through a small buffer, whatever the size


def encoder_memory(input_size):
    return 2 * input_size + 16 * MIB


LARGEST_FILE = 560 << 10  # what make_samples makes a piece at most, before compression


def processors():
    """The processors this process may run on, as a program of the kit counts them."""
    return len(os.sched_getaffinity(0))


def per_file_at_once(per_file):
    """The memory of a run over many files, which may work on one file per processor at once."""
    return lambda _input_size: per_file * processors()


def repack_memory(input_size):
    """kitrepack streams its result as the joiners do, and stores its changed pieces again as a run of the encoders
    over many files does, one a processor at once."""
    return joiner_memory(input_size) + per_file_at_once(encoder_memory(LARGEST_FILE))(input_size)


# The inputs of the encoders besides the mixed content, and how long each may take against the mixed one. They
# lie in a folder of the samples' own, beside the sample sets.
ENCODER_FOLDER = "encoder"
ENCODER_INPUTS = {"ZEROS.BIN": "all zeros", "RUN.BIN": "one repeated byte", "NOISE.BIN": "incompressible"}
ENCODER_SLOWEST = 4.0


# The baseline of a batch run one process a file that only starts and ends processes.
EMPTY_PROGRAM = "empty program"


def fixed(argv):
    """A baseline's command that does not depend on what the program left."""
    return lambda _left: argv


def classic(header, sample):
    return Baseline("classic decoder", fixed(["classic_decoder", header, sample]), 0.15, decodes=True)


def copy_of(sample, time_target, what="cp"):
    """cp of the same bytes (or of `what` the program leaves), one file, as the fastest a program can write them."""
    return Baseline(what, fixed(["cp", "--reflink=never", pathlib.Path(sample).name, "copy"]), time_target, sample)


def copy_over(name, time_target):
    """cp of the same bytes over a file of the old size, as a user's cp over the file: what a program that
    replaces its input or target pays besides, to free the old file's pages, cp pays too. Its input is a folder
    that holds both (make_over_inputs)."""
    return Baseline("cp over the old", fixed(["cp", "--reflink=never", name, "old"]), time_target,
                    f"baselines/{over_folder(name)}")


def over_folder(name):
    return f"OVER_{name}"


def copy_each(folder, pattern, time_target, what):
    """cp, in one process, of the files of `folder` that `pattern` matches: the same files a splitter writes."""
    return Baseline(what, fixed(shell(f"mkdir copy && cp --reflink=never -t copy {pattern}")), time_target, folder)


def floor(sample, time_target, files=None):
    return Baseline("floor", lambda left: ["floor", sample, files or str(left)], time_target)


def each_file(pattern, program):
    """A shell loop that runs `program` once on every file that `pattern` matches, as users run a batch."""
    return ["sh", "-c", f'for f in {pattern}; do "$KIT_BIN/{program[0]}" {" ".join(program[1:])} "$f"; done']


def shell(script):
    """A shell script of the kit's programs, as a user would type it."""
    return ["sh", "-c", script.replace("KIT ", '"$KIT_BIN"/')]
