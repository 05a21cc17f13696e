#!/usr/bin/python3
"""An export split by time into two downloads that overlap, merged with
tabwerk-convert --merge in either order, gives the time axis and the
readings of the export converted whole: the rows from the title row down,
read back with xlrd (.xls) and openpyxl (.xlsx), are the same.

Each download keeps every line that is no data line (preamble, headers,
blank lines) and the data lines of its time span; the older one ends 20 %
of the time points after the newer one begins.

Usage: check_split_merge.py TABWERK_CONVERT EXPORT
"""
import os
import pathlib
import subprocess
import sys
import tempfile

import openpyxl
import xlrd


def time_key(line, separator):
    fields = line.split(separator)
    day, month, year = fields[1].split("/")
    return (int(year), int(month), int(day), fields[2])


def split(text):
    lines = text.split(b"\r\n")
    separator = ";" if any(b";" in line and line[:1].isdigit() for line in lines) else ","
    data = [line.decode("cp1252") for line in lines if line[:1].isdigit()]
    times = sorted({time_key(line, separator) for line in data})
    older_end = times[len(times) * 6 // 10]
    newer_start = times[len(times) * 4 // 10]
    downloads = ([], [])
    for line in lines:
        if not line[:1].isdigit():
            downloads[0].append(line)
            downloads[1].append(line)
            continue
        key = time_key(line.decode("cp1252"), separator)
        if key <= older_end:
            downloads[0].append(line)
        if key >= newer_start:
            downloads[1].append(line)
    return [b"\r\n".join(download) for download in downloads]


def rows_from_title(path):
    """The rows from the title row down, each as a tuple of its values."""
    if path.suffix == ".xls":
        sheet = xlrd.open_workbook(str(path)).sheet_by_index(0)
        rows = [tuple(sheet.row_values(r)) for r in range(sheet.nrows)]
    else:
        sheet = openpyxl.load_workbook(str(path)).worksheets[0]
        rows = [tuple("" if value is None else value for value in row)
                for row in sheet.iter_rows(values_only=True)]
    start = next(i for i, row in enumerate(rows) if len(row) > 1 and row[1] == "Zeitpunkt")
    return rows[start:]


def convert(program, folder, arguments):
    result = subprocess.run([program, "-o", str(folder), *arguments], capture_output=True,
                            env=dict(os.environ, LANG="de_DE.UTF-8"), timeout=120)
    if result.returncode != 0:
        sys.exit(f"tabwerk-convert {' '.join(arguments)}: exit {result.returncode}\n"
                 f"{result.stdout.decode()}{result.stderr.decode()}")
    return result.stdout.decode()


def main():
    program, export = sys.argv[1], pathlib.Path(sys.argv[2])
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        older, newer = work / "1-alt.csv", work / "2-neu.csv"
        older_bytes, newer_bytes = split(export.read_bytes())
        older.write_bytes(older_bytes)
        newer.write_bytes(newer_bytes)
        for extension in (".xls", ".xlsx"):
            options = ["-d", "-f", extension[1:]]
            convert(program, work, [*options, str(export)])
            whole = rows_from_title(work / (export.stem + extension))
            for order in ((older, newer), (newer, older)):
                log = convert(program, work,
                              [*options, "--merge", "gesamt", "--", *map(str, order)])
                merged = rows_from_title(work / ("gesamt" + extension))
                label = f"{extension} {order[0].name} then {order[1].name}"
                if "überschneidet sich mit früheren Dateien" not in log:
                    print(f"FAIL {label}: no overlap hint in the log:\n{log}")
                    failures += 1
                if merged != whole:
                    difference = next((i for i, (a, b) in enumerate(zip(merged, whole)) if a != b),
                                      min(len(merged), len(whole)))
                    print(f"FAIL {label}: {len(merged)} rows against {len(whole)}, first "
                          f"difference in row {difference} of the axis")
                    failures += 1
                else:
                    print(f"ok   {label}: {len(whole) - 1} time points")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
