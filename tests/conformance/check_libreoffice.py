"""Converts every fixture workbook to CSV with LibreOffice, in one headless
run with a profile of its own, and compares each sheet's CSV with what the
expectations say a spreadsheet shows (texts, integers, formatted dates).

Usage: python3 check_libreoffice.py FIXTURE_FOLDER
"""

import csv
import pathlib
import shutil
import subprocess
import sys
import tempfile

from expectations import Report, load_cases, shown

# Comma, double quotes, UTF-8, cells as shown, every sheet to its own file
# (NAME-SHEET.csv).
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"


def convert(cases, folder):
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        sys.exit("LibreOffice (soffice) is not installed")
    profile = folder / "profile"
    command = [soffice, f"-env:UserInstallation={profile.as_uri()}", "--headless", "--norestore",
               "--convert-to", CSV_FILTER, "--outdir", str(folder / "csv")]
    command += [str(case.xls) for case in cases]
    result = subprocess.run(command, capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        sys.exit(f"soffice failed ({result.returncode}): {result.stderr}")
    return folder / "csv"


def check(case, csv_folder):
    problems = []
    for name, expected in case.sheets:
        path = csv_folder / f"{case.name}-{name}.csv"
        if not path.exists():
            problems.append(f"{name}: no CSV written")
            continue
        csv.field_size_limit(1 << 20)
        with open(path, encoding="utf-8", newline="") as file:
            rows = list(csv.reader(file))
        for row, fields in enumerate(rows):
            for column, field in enumerate(fields):
                want = expected.get((row, column))
                wanted = shown(want) if want else ""
                if field != wanted:
                    got = field if len(field) < 80 else f"{len(field)} characters"
                    problems.append(f"{name}!{row},{column}: {got!r} instead of the expected")
        for row, column in expected:
            beyond = row >= len(rows) or column >= len(rows[row])
            if beyond and shown(expected[(row, column)]):
                problems.append(f"{name}!{row},{column}: missing")
    return problems


def main():
    cases = load_cases(sys.argv[1])
    report = Report()
    with tempfile.TemporaryDirectory(prefix="tabwerk-lo-") as temporary:
        csv_folder = convert(cases, pathlib.Path(temporary))
        for case in cases:
            report.case(case.name, check(case, csv_folder))
    report.finish()


if __name__ == "__main__":
    main()
