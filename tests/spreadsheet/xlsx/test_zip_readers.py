"""Reads the archives of test_zip_fixtures with Python's zipfile and with
unzip -t: every entry, in order, with its data, ZIP64 records where they are
due and nowhere else."""

import pathlib
import struct
import sys
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "support"))
import programs  # noqa: E402

ZIP64_EXTRA = 0x0001
LOCATOR = b"PK\x06\x07"
# Each unzip run; ctest sets the script no time limit, so a hang is reported here.
UNZIP_SECONDS = 120


def expected_entries(path):
    data = path.read_bytes()
    first, _, rest = data.partition(b"\n")
    zip64_end = first == b"zip64-end yes"
    entries = []
    while rest:
        line, _, rest = rest.partition(b"\n")
        name, size, kind = line.removeprefix(b"entry ").rsplit(b" ", 2)
        size = int(size)
        entries.append((name.decode("utf-8"), rest[:size], kind == b"zip64"))
        rest = rest[size + 1:]
    return zip64_end, entries


def extra_ids(extra):
    ids = []
    while len(extra) >= 4:
        header_id, length = struct.unpack("<HH", extra[:4])
        ids.append(header_id)
        extra = extra[4 + length:]
    return ids


def check(archive):
    zip64_end, entries = expected_entries(archive.with_suffix(".expected"))
    problems = []
    raw = archive.read_bytes()
    end = raw.rfind(b"PK\x05\x06")
    has_locator = raw[end - 20:end - 16] == LOCATOR
    if has_locator != zip64_end:
        problems.append(f"ZIP64 end records: {has_locator}, expected {zip64_end}")
    with zipfile.ZipFile(archive) as z:
        bad = z.testzip()
        if bad is not None:
            problems.append(f"testzip: {bad}")
        infos = z.infolist()
        if [i.filename for i in infos] != [e[0] for e in entries]:
            problems.append("entry names or order differ")
        for info, (name, data, zip64) in zip(infos, entries):
            if z.read(info) != data:
                problems.append(f"{name}: data differs")
            if (ZIP64_EXTRA in extra_ids(info.extra)) != zip64:
                problems.append(f"{name}: ZIP64 extra field present: {not zip64}")
            if info.date_time != (1980, 1, 1, 0, 0, 0):
                problems.append(f"{name}: time stamp {info.date_time}")
            if info.compress_type != zipfile.ZIP_DEFLATED:
                problems.append(f"{name}: not deflated")
    result = programs.run(["unzip", "-tqq", str(archive)], UNZIP_SECONDS, text=True,
                          errors="replace")
    if result.returncode != 0:
        problems.append(f"unzip -t: exit {result.returncode}: {result.stdout}{result.stderr}")
    listing = programs.run(["unzip", "-Z1", str(archive)], UNZIP_SECONDS)
    if listing.stdout.decode("utf-8", "replace").splitlines() != [e[0] for e in entries]:
        problems.append("unzip lists other names")
    return problems


def main():
    directory = pathlib.Path(sys.argv[1])
    archives = sorted(directory.glob("*.zip"))
    failed = False
    if len(archives) < 5:
        print(f"only {len(archives)} archives in {directory}")
        failed = True
    for archive in archives:
        problems = check(archive)
        print(f"{archive.name}: {'ok' if not problems else 'FAILED'}")
        for problem in problems:
            print(f"  {problem}")
        failed = failed or bool(problems)
    for other in ("one_worker.zip", "no_workers.zip"):
        if (directory / "plain.zip").read_bytes() != (directory / other).read_bytes():
            print(f"plain.zip and {other} differ: the output depends on the threads")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
