"""Converts every fixture workbook to CSV with LibreOffice, in one headless
run with a profile of its own, and compares each sheet's CSV with what the
expectations say a spreadsheet shows (texts, integers, formatted dates).
The same check serves both writers: LibreOffice undoes the .xlsx format's
_xHHHH_ escapes, so texts with control characters come back as they were
written.

Usage: python3 check_libreoffice.py FIXTURE_FOLDER [.xls|.xlsx]
"""

import csv
import pathlib
import sys
import tempfile

from expectations import Report, load_cases, shown

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import programs  # noqa: E402

# Comma, double quotes, UTF-8, cells as shown, every sheet to its own file
# (NAME-SHEET.csv).
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"

# The CSV of a sheet that holds XFD1048576 would be 1,048,576 lines of
# 16,383 commas: openpyxl alone reads that cell.
SKIPPED = {"letzte_zelle"}

# Below ctest's 300 seconds for the script, so that a hang is reported.
LIBREOFFICE_SECONDS = 180


def run_libreoffice(paths, folder):
    error = programs.libreoffice_convert(paths, CSV_FILTER, folder / "csv", folder / "profile",
                                         LIBREOFFICE_SECONDS)
    if error:
        sys.exit(error)
    return folder / "csv"


def read_csv(path):
    csv.field_size_limit(1 << 20)
    # newline="" keeps line ends inside quoted fields as they are.
    with open(path, encoding="utf-8", newline="") as file:
        return list(csv.reader(file))


def as_libreoffice_shows(want):
    """A text of several lines keeps its line ends as LibreOffice's cells
    do: a carriage return, alone or before a line feed, becomes a line feed
    (a text of one line keeps its carriage returns)."""
    text = shown(want) if want else ""
    if want and want[0] == "text" and "\n" in text:
        text = text.replace("\r\n", "\n").replace("\r", "\n")
    return text


def compare_sheet(name, rows, expected):
    problems = []
    for row, fields in enumerate(rows):
        for column, field in enumerate(fields):
            wanted = as_libreoffice_shows(expected.get((row, column)))
            if field != wanted:
                got = field if len(field) < 80 else f"{len(field)} characters"
                problems.append(f"{name}!{row},{column}: {got!r} instead of {wanted[:80]!r}")
    for row, column in expected:
        beyond = row >= len(rows) or column >= len(rows[row])
        if beyond and shown(expected[(row, column)]):
            problems.append(f"{name}!{row},{column}: missing")
    return problems


def main():
    suffix = sys.argv[2] if len(sys.argv) > 2 else ".xls"
    cases = [case for case in load_cases(sys.argv[1]) if case.name not in SKIPPED]
    report = Report()
    with tempfile.TemporaryDirectory(prefix="tabwerk-lo-") as temporary:
        csv_folder = run_libreoffice([case.xls.with_suffix(suffix) for case in cases],
                                     pathlib.Path(temporary))
        for case in cases:
            problems = []
            for name, expected in case.sheets:
                path = csv_folder / f"{case.name}-{name}.csv"
                if path.exists():
                    problems += compare_sheet(name, read_csv(path), expected)
                else:
                    problems.append(f"{name}: no CSV written")
            report.case(case.name, problems)
    report.finish()


if __name__ == "__main__":
    main()
