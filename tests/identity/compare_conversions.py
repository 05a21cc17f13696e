#!/usr/bin/python3
"""Byte identity of two builds of tabwerk-convert: both convert the same
inputs, and every exit status, log and workbook must come out the same.

A restructuring of the code proves with it that no workbook or log of
today's inputs changed: OLD_CONVERT is a build from before, NEW_CONVERT the
build under test.

The inputs, each a run of its own:
  - every golden case of tests/conversion/golden/ as run_golden.py reads it:
    one call with the case's options, environment and inputs (its "input"
    lines, else the folder's *.csv in name order), so the engine's state
    carries from file to file;
  - each file of examples/*.csv alone;
  - each seed of fuzz/corpus/ alone.
Each run is made in the 8 combinations of the format (xls, the default, or
"-f xlsx"), decimals ("-d") off or on and the chart ("--chart") off or on;
with xls the chart option only adds a hint to the log.

Both programs get the same arguments and environment: the case's "env"
lines over LANG=de_DE.UTF-8 (or the --lang given), with LANGUAGE and every LC_* variable unset;
the working directory is a fresh folder of the run, the target folder
("-o out") inside it, the input paths absolute paths into this project. A
run that does not end within 120 seconds counts as a difference.

Compared are the exit status, stdout, stderr and the set of files written
anywhere in the run's folder; then each file: a .xls (and any other file)
by its bytes, an .xlsx by the ZIP's part names in order, each part's
uncompressed bytes and each part's stored form (its local header, its
compressed bytes and its central directory fields but the offset). The part
docProps/core.xml is set aside as to the time of the save it carries: its
dcterms:created and dcterms:modified values are left out of the
comparison, and so is its stored form, which follows from them.

Prints one line per difference and a summary line "N runs compared,
M differences". Exit status 0 when all is identical, 1 when something
differs, 2 for a usage error.

A build for another system is compared through a program that runs it
here: "--new-wrapper wine" runs NEW_CONVERT as "wine NEW_CONVERT ...", with
the same arguments and environment. Its logs end their lines with CR LF,
which "--line-ends-alike" counts as the same as LF.

Usage: compare_conversions.py [--keep DIR] [--jobs N] [--inputs LIST]
                              [--lang LANG] [--new-wrapper PROGRAM]
                              [--line-ends-alike]
                              OLD_CONVERT NEW_CONVERT
  --keep DIR  run in DIR (created; must be empty) and leave the outputs
              there: DIR/old/RUN/ and DIR/new/RUN/ with out/, stdout.txt,
              stderr.txt and exit.txt
  --jobs N    runs made at the same time (default: the processors, at most 8)
  --inputs LIST  the inputs to convert, some of golden,examples,corpus
              separated by commas (default: all three)
  --lang LANG  the LANG of the runs whose case sets none
  --new-wrapper PROGRAM  run NEW_CONVERT through PROGRAM
  --line-ends-alike  count CR LF as LF in stdout and stderr
"""
import argparse
import concurrent.futures
import contextlib
import dataclasses
import io
import itertools
import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

PROJECT = pathlib.Path(__file__).resolve().parents[2]
GOLDEN = PROJECT / "tests" / "conversion" / "golden"

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(GOLDEN))
import run_golden  # noqa: E402  (the golden cases' parser)

TIMEOUT_SECONDS = 120
DEFAULT_LANG = "de_DE.UTF-8"
CORE_PART = "docProps/core.xml"
SAVE_TIME = re.compile(rb"(<dcterms:(?:created|modified)\b[^>]*>)[^<]*(</dcterms:)")


@dataclasses.dataclass
class Run:
    """One call made with both programs."""
    label: str
    options: list
    env: dict
    inputs: list


INPUT_KINDS = ("golden", "examples", "corpus")


def runs(kinds=INPUT_KINDS):
    """Every input of the comparison of the `kinds` chosen, in every
    combination of options."""
    inputs = []
    if "golden" in kinds:
        for folder in sorted(p for p in GOLDEN.iterdir() if (p / "case.txt").exists()):
            case = run_golden.parse_case(folder / "case.txt")
            files = case["inputs"] or sorted(folder.glob("*.csv"))
            inputs.append(Run(f"golden/{folder.name}", case["options"], case["env"], files))
    if "examples" in kinds:
        for path in sorted((PROJECT / "examples").glob("*.csv")):
            inputs.append(Run(f"examples/{path.name}", [], {}, [path]))
    if "corpus" in kinds:
        for path in sorted(p for p in (PROJECT / "fuzz" / "corpus").iterdir() if p.is_file()):
            inputs.append(Run(f"corpus/{path.name}", [], {}, [path]))
    for run in inputs:
        for xlsx, decimals, chart in itertools.product((False, True), repeat=3):
            flags = (["-d"] if decimals else []) + (["--chart"] if chart else [])
            combination = " ".join(["xlsx" if xlsx else "xls", *flags])
            options = (["-f", "xlsx"] if xlsx else []) + flags
            yield Run(f"{run.label} [{combination}]", run.options + options, run.env,
                      run.inputs)


def environment(case_env, lang):
    env = {name: value for name, value in os.environ.items()
           if name != "LANGUAGE" and not name.startswith("LC_")}
    env["LANG"] = lang
    env.update(case_env)
    return env


def folder_name(number, run):
    return f"{number:03}-" + re.sub(r"[^A-Za-z0-9.]+", "-", run.label).strip("-")


def convert(program, run, folder, options):
    """Makes `run` with `program` (the command that starts the converter) in
    the fresh `folder`; returns what came out: exit status (None after the
    timeout), stdout, stderr and the files written, by their path relative
    to `folder`."""
    (folder / "out").mkdir(parents=True)
    command = [*program, *run.options, "-o", "out", "--", *map(str, run.inputs)]
    for attempt in range(2):
        try:
            result = subprocess.run(command, cwd=folder, env=environment(run.env, options.lang),
                                    stdin=subprocess.DEVNULL, capture_output=True,
                                    timeout=TIMEOUT_SECONDS)
            status, stdout, stderr = result.returncode, result.stdout, result.stderr
        except subprocess.TimeoutExpired as timeout:
            status, stdout, stderr = None, timeout.stdout or b"", timeout.stderr or b""
        # The converter writes its log's first line in every run, so an end
        # with status 1 and nothing written at all is the wrapper's: Wine on
        # a very busy machine now and then fails to start a program so. Such
        # a start is made once more.
        wrapped = options.new_wrapper and program[0] == options.new_wrapper
        if not (wrapped and attempt == 0 and status == 1 and not stdout and not stderr
                and not any((folder / "out").iterdir())):
            break
    files = {path.relative_to(folder).as_posix(): path
             for path in sorted(folder.rglob("*")) if not path.is_dir()}
    if options.keep:
        (folder / "stdout.txt").write_bytes(stdout)
        (folder / "stderr.txt").write_bytes(stderr)
        (folder / "exit.txt").write_text(f"{status}\n")
    return {"exit": status, "stdout": stdout, "stderr": stderr, "files": files}


def first_difference(old, new):
    """Where two byte strings part: offset and sizes."""
    offset = next((i for i, (a, b) in enumerate(zip(old, new)) if a != b), min(len(old), len(new)))
    return f"first at byte {offset} (sizes {len(old)} / {len(new)})"


def lines(text):
    """The lines of `text`, each with its line end (the last may have none)."""
    return re.findall(rb"[^\n]*\n|[^\n]+$", text)


def compare_lines(stream, old, new):
    for number, (a, b) in enumerate(itertools.zip_longest(lines(old), lines(new)), 1):
        if a != b:
            shown = [repr(line.decode("utf-8", "backslashreplace")) if line is not None
                     else "(none)" for line in (a, b)]
            return [f"{stream} differs, first in line {number}: {shown[0]} / {shown[1]}"]
    return []


def local_entry(raw, info):
    """A ZIP entry's local header and its stored (compressed) bytes."""
    name_length, extra_length = struct.unpack_from("<HH", raw, info.header_offset + 26)
    start = info.header_offset + 30 + name_length + extra_length
    return raw[info.header_offset:start], raw[start:start + info.compress_size]


# The central directory's fields of an entry that its uncompressed bytes do
# not decide (its offset moves with the size of the parts before it).
STORED_FIELDS = ("compress_type", "flag_bits", "create_system", "create_version",
                 "extract_version", "date_time", "compress_size", "internal_attr",
                 "external_attr", "extra", "comment")


def compare_xlsx(name, old_raw, new_raw):
    try:
        return compare_parts(name, old_raw, new_raw)
    except (zipfile.BadZipFile, zlib.error, EOFError, NotImplementedError, struct.error) as error:
        return [f"{name}: bytes differ ({error}), {first_difference(old_raw, new_raw)}"]


def compare_parts(name, old_raw, new_raw):
    archives = [zipfile.ZipFile(io.BytesIO(raw)) for raw in (old_raw, new_raw)]
    found = []
    old_infos, new_infos = (archive.infolist() for archive in archives)
    old_names, new_names = [i.filename for i in old_infos], [i.filename for i in new_infos]
    if old_names != new_names:
        found.append(f"{name}: parts {old_names} / {new_names}")
    if archives[0].comment != archives[1].comment:
        found.append(f"{name}: archive comment differs")
    new_by_name = {info.filename: info for info in new_infos}
    for old_info in old_infos:
        new_info = new_by_name.get(old_info.filename)
        if new_info is None:
            continue
        part = old_info.filename
        old_part, new_part = archives[0].read(old_info), archives[1].read(new_info)
        if part == CORE_PART:
            old_part, new_part = (SAVE_TIME.sub(rb"\1\2", text) for text in (old_part, new_part))
        if old_part != new_part:
            found.append(f"{name}: part {part} differs, {first_difference(old_part, new_part)}")
        elif part != CORE_PART:
            fields = [field for field in STORED_FIELDS
                      if getattr(old_info, field) != getattr(new_info, field)]
            old_header, old_data = local_entry(old_raw, old_info)
            new_header, new_data = local_entry(new_raw, new_info)
            if old_header != new_header:
                fields.append("local header")
            if old_data != new_data:
                fields.append("compressed bytes")
            if fields:
                found.append(f"{name}: part {part} stored differently ({', '.join(fields)})")
    return found


def compare(old, new, line_ends_alike=False):
    """The differences of two outcomes of one run, as lines; with
    `line_ends_alike` CR LF in stdout and stderr counts as LF."""
    found = []
    for side, outcome in (("old", old), ("new", new)):
        if outcome["exit"] is None:
            found.append(f"{side} program did not end within {TIMEOUT_SECONDS} s")
    if old["exit"] != new["exit"]:
        shown = ["none" if outcome["exit"] is None else outcome["exit"] for outcome in (old, new)]
        found.append(f"exit status {shown[0]} / {shown[1]}")
    for stream in ("stdout", "stderr"):
        texts = [outcome[stream] for outcome in (old, new)]
        if line_ends_alike:
            texts = [text.replace(b"\r\n", b"\n") for text in texts]
        found += compare_lines(stream, *texts)
    old_files, new_files = set(old["files"]), set(new["files"])
    if old_files != new_files:
        found.append(f"files written: only old {sorted(old_files - new_files)}, "
                     f"only new {sorted(new_files - old_files)}")
    for name in sorted(old_files & new_files):
        old_raw, new_raw = old["files"][name].read_bytes(), new["files"][name].read_bytes()
        if old_raw == new_raw:
            continue
        if name.endswith(".xlsx"):
            found += compare_xlsx(name, old_raw, new_raw)
        else:
            found.append(f"{name}: bytes differ, {first_difference(old_raw, new_raw)}")
    return found


def compare_run(number, run, programs, root, options):
    name = folder_name(number, run)
    old = convert(programs[0], run, root / "old" / name, options)
    new = convert(programs[1], run, root / "new" / name, options)
    return compare(old, new, options.line_ends_alike)


def arguments():
    parser = argparse.ArgumentParser(
        description="Converts the same inputs with two builds of tabwerk-convert and "
                    "prints every difference.")
    parser.add_argument("--keep", metavar="DIR", type=pathlib.Path,
                        help="run in DIR (created; must be empty) and leave the outputs there")
    parser.add_argument("--jobs", "-j", metavar="N", type=int,
                        default=min(8, os.cpu_count() or 1),
                        help="runs made at the same time (default: the processors, at most 8)")
    parser.add_argument("--inputs", metavar="LIST", default=",".join(INPUT_KINDS),
                        help="the inputs to convert, some of golden,examples,corpus")
    parser.add_argument("--lang", metavar="LANG", default=DEFAULT_LANG,
                        help=f"the LANG of the runs whose case sets none (default: {DEFAULT_LANG})")
    parser.add_argument("--new-wrapper", metavar="PROGRAM",
                        help="run NEW_CONVERT through PROGRAM (wine for a Windows build)")
    parser.add_argument("--line-ends-alike", action="store_true",
                        help="count CR LF as LF in stdout and stderr")
    parser.add_argument("old", metavar="OLD_CONVERT", help="the build from before")
    parser.add_argument("new", metavar="NEW_CONVERT", help="the build under test")
    options = parser.parse_args()
    for program in (options.old, options.new):
        if not (os.path.isfile(program) and os.access(program, os.X_OK)):
            parser.error(f"{program} is no executable program")
    if options.jobs < 1:
        parser.error("--jobs needs at least 1")
    options.inputs = options.inputs.split(",")
    if not options.inputs or not set(options.inputs) <= set(INPUT_KINDS):
        parser.error(f"--inputs takes some of {','.join(INPUT_KINDS)}")
    if options.keep is not None:
        if options.keep.exists() and (not options.keep.is_dir() or any(options.keep.iterdir())):
            parser.error(f"{options.keep} is not an empty folder")
        options.keep.mkdir(parents=True, exist_ok=True)
    return options


def main():
    options = arguments()
    # Absolute, so that a program named relative to here runs from the run's folder.
    wrapper = [options.new_wrapper] if options.new_wrapper else []
    programs = [[os.path.abspath(options.old)], [*wrapper, os.path.abspath(options.new)]]
    all_runs = list(runs(options.inputs))
    with (contextlib.nullcontext(options.keep) if options.keep
          else tempfile.TemporaryDirectory(prefix="tabwerk-identity-")) as folder:
        root = pathlib.Path(folder).resolve()
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            results = pool.map(lambda item: compare_run(*item, programs, root, options),
                               enumerate(all_runs, 1))
            differences = 0
            for run, found in zip(all_runs, results):
                for line in found:
                    print(f"{run.label}: {line}", flush=True)
                differences += len(found)
    print(f"{len(all_runs)} runs compared, {differences} differences")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
