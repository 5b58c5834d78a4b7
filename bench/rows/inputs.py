"""What the rows run on: the samples that make_samples makes, checked, and what some programs and baselines
start from, made once from them into samples/baselines."""

import hashlib
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from rows.model import ENCODER_FOLDER, over_folder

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


def check_round_trips(bin_dir, samples):
    """kitrepack --rebuild of what kitunpack made of each sample of a form it takes apart gives its bytes back,
    before either is timed."""
    names = sorted(path.name for path in samples.iterdir() if path.is_file() and (
        path.name == "ALL_ZMD.DAT" or path.suffix == ".ARC" or EXPECTED_FORMS.get(path.suffix)))
    with tempfile.TemporaryDirectory(dir=samples) as scratch:
        for name in names:
            folder = pathlib.Path(scratch) / name
            folder.mkdir()
            shutil.copyfile(samples / name, folder / name)
            if (run_in(bin_dir, folder, ["kitunpack", name]) != 0
                    or run_in(bin_dir, folder, ["kitrepack", "--rebuild", "--to", "REBUILT", f"{name}.d"]) != 0
                    or (folder / "REBUILT").read_bytes() != (samples / name).read_bytes()):
                sys.exit(f"kitunpack and kitrepack --rebuild do not give {name} back byte for byte")
    print(f"kitrepack --rebuild gives every file of {samples} back byte for byte", flush=True)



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
    for name, sample in [("mlext", "PREFIXED.LZ"), ("drext", "SIGNED.ZMD")]:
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


def make_batch_inputs(bin_dir, samples):
    """What the batches start from, in samples/baselines: the members of the archive alone, and the pieces and
    members decoded, for the encoders. Run after make_baseline_inputs and make_join_inputs, which cut them."""
    made = samples / "baselines"
    stamp = made / "BATCH.complete"
    if stamp.exists():
        return
    members = made / "MEMBER_FILES"
    shutil.rmtree(members, ignore_errors=True)
    members.mkdir()
    for member in (made / "MEMBERS").glob("M*.LZ"):
        os.link(member, members / member.name)
    for decoded, source, decoder in [("DECODED_PIECES", "PIECES", "drext"),
                                     ("DECODED_MEMBERS", "MEMBER_FILES", "mlext")]:
        shutil.rmtree(made / decoded, ignore_errors=True)
        shutil.copytree(made / source, made / decoded)
        names = sorted(path.name for path in (made / decoded).iterdir())
        if run_in(bin_dir, made / decoded, [decoder, *names]) != 0:
            sys.exit(f"{decoder} failed on the files of {made / source}")
    stamp.touch()


def make_over_inputs(samples, names):
    """What cp over the old file starts from, in samples/baselines: a folder that holds the file by its name and
    a file of the same size named old; links to the sample, which the run's copy makes two files."""
    for name in names:
        folder = samples / "baselines" / over_folder(name)
        if folder.exists():
            continue
        staged = folder.with_name(folder.name + ".part")
        shutil.rmtree(staged, ignore_errors=True)
        staged.mkdir()
        os.link(samples / name, staged / name)
        os.link(samples / name, staged / "old")
        staged.rename(folder)
