#!/usr/bin/python3
"""Golden conversions: each folder here is one call of tabwerk-convert per
workbook format.

A folder holds its logger exports (*.csv, converted in name order in one
call, so the engine's state carries from file to file) and case.txt with
what must come out of it as .xls, read back with xlrd:

    input PATH          optional: a file to convert, relative to the project
    option ARGUMENT     optional: an option of the call, before the files
    env NAME=VALUE      optional: the call's environment
    reader libreoffice  optional: LibreOffice headless reads the workbooks of
                        both formats too; it saves them with its own Excel 97
                        writer, whose numbers xlrd then reads as exactly as
                        ours
    exit N              the exit status
    [stdout] / [stderr] the exact lines that follow, up to the next section;
                        @PROJECT@ in them stands for the project's folder,
                        as in the input paths
    [sheet FILE NAME]   the workbook FILE has one sheet NAME holding exactly
                        the cells that follow, as "ROW COL KIND VALUE"
                        (1-based; KIND text, int, number or date
                        "YYYY-MM-DD hh:mm:ss"; a number that is no integer
                        as the shortest text that reads back as it, the
                        number exactly)
    format CODE         inside a sheet: the number format of every date cell

The target folder must hold exactly the workbooks of the [sheet] sections.

Each case runs a second time with "--format xlsx": the same cells, read
back with openpyxl, in FILE with the extension .xlsx, and the log lines
"xls-Datei ..." as "xlsx-Datei ...".

With --libreoffice, LibreOffice headless also reads every workbook of both
formats (in one run, converting each to CSV) and must show the same cells
(a number that is no integer to the 15 significant digits LibreOffice shows).

Usage: run_golden.py [--libreoffice] TABWERK_CONVERT GOLDEN_DIR [CASE...]
"""
import csv
import datetime
import os
import pathlib
import re
import shutil
import sys
import tempfile

import openpyxl
import openpyxl.utils.datetime
import xlrd

PROJECT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(PROJECT / "tests" / "support"))
import programs  # noqa: E402

# Time limits in seconds, below ctest's 300 for the script with
# --libreoffice (without, ctest sets none): a hang ends the script, so a
# hang at one of them plus all other steps fits.
CONVERTER_SECONDS = 120
LIBREOFFICE_SECONDS = 180


def parse_case(path):
    case = {"inputs": [], "options": [], "env": {}, "exit": 0, "stdout": None,
            "stderr": None, "sheets": [], "libreoffice": False}
    section = None
    for raw in path.read_text(encoding="utf-8").split("\n")[:-1]:
        if raw.startswith("[") and raw.endswith("]"):
            words = raw[1:-1].split(" ")
            if words[0] in ("stdout", "stderr"):
                section = case[words[0]] = []
            elif words[0] == "sheet":
                section = {"file": words[1], "name": " ".join(words[2:]), "cells": {},
                           "format": None}
                case["sheets"].append(section)
            continue
        if isinstance(section, list):
            section.append(raw.replace("@PROJECT@", str(PROJECT)))
        elif isinstance(section, dict):
            if raw.startswith("format "):
                section["format"] = raw[len("format "):]
            elif raw.strip() and not raw.startswith("#"):
                row, col, kind, value = raw.split(" ", 3)
                section["cells"][(int(row), int(col))] = (kind, value)
        elif raw.startswith("input "):
            case["inputs"].append(PROJECT / raw[len("input "):])
        elif raw.startswith("option "):
            case["options"].append(raw[len("option "):])
        elif raw == "reader libreoffice":
            case["libreoffice"] = True
        elif raw.startswith("env "):
            name, value = raw[len("env "):].split("=", 1)
            case["env"][name] = value
        elif raw.startswith("exit "):
            case["exit"] = int(raw[len("exit "):])
    return case


def read_cell(book, sheet, row, col):
    cell = sheet.cell(row, col)
    if cell.ctype == xlrd.XL_CELL_EMPTY:
        return None
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return ("text", cell.value)
    if cell.ctype == xlrd.XL_CELL_DATE:
        moment = xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)
        return ("date", moment.strftime("%Y-%m-%d %H:%M:%S"))
    if cell.ctype == xlrd.XL_CELL_NUMBER and cell.value == int(cell.value):
        return ("int", str(int(cell.value)))
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return ("number", repr(cell.value))  # Python's shortest round trip
    return ("other", repr(cell.value))


# openpyxl hands back the format's _xHHHH_ escapes of the characters XML
# cannot carry as they stand (it undoes only _x005F_, the escaped
# underscore): a text with such characters is expected with those escapes.
NOT_IN_XML = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]")


def as_openpyxl_reads(want):
    if want is None or want[0] != "text":
        return want
    return ("text", NOT_IN_XML.sub(lambda match: "_x%04X_" % ord(match.group()), want[1]))


def read_xlsx_cell(cell):
    value = cell.value
    if value is None:
        return None
    if isinstance(value, str):
        return ("text", value)
    if isinstance(value, datetime.datetime):
        # Below serial 61 openpyxl counts from 30 December 1899, xlrd (as the
        # spreadsheet application) from 31 December: the same serial number
        # is compared as xlrd shows it.
        serial = openpyxl.utils.datetime.to_excel(value)
        moment = xlrd.xldate.xldate_as_datetime(serial, 0)
        return ("date", moment.strftime("%Y-%m-%d %H:%M:%S"))
    if isinstance(value, (int, float)) and not isinstance(value, bool) and value == int(value):
        return ("int", str(int(value)))
    if isinstance(value, float):
        return ("number", repr(value))  # Python's shortest round trip
    return ("other", repr(value))


def check_xlsx_sheet(expected, path, problems):
    book = openpyxl.load_workbook(str(path))
    names = book.sheetnames
    if names != [expected["name"]]:
        problems.append(f"{path.name}: sheets {names}, expected [{expected['name']}]")
        return
    seen = set()
    for row in book.worksheets[0].iter_rows():
        for cell in row:
            actual = read_xlsx_cell(cell)
            if actual is None:
                continue
            key = (cell.row, cell.column)
            seen.add(key)
            want = as_openpyxl_reads(expected["cells"].get(key))
            if actual != want:
                problems.append(f"{path.name} ({key[0]}, {key[1]}): {actual}, expected {want}")
            if actual[0] == "date" and expected["format"] is not None:
                if cell.number_format != expected["format"]:
                    problems.append(f"{path.name} ({key[0]}, {key[1]}): format "
                                    f"{cell.number_format!r}")
    for key in sorted(set(expected["cells"]) - seen):
        problems.append(f"{path.name} {key}: empty, expected {expected['cells'][key]}")


def check_sheet(expected, path, problems, check_format=True):
    book = xlrd.open_workbook(str(path), formatting_info=True)
    names = book.sheet_names()
    if names != [expected["name"]]:
        problems.append(f"{path.name}: sheets {names}, expected [{expected['name']}]")
        return
    sheet = book.sheet_by_index(0)
    seen = set()
    for row in range(sheet.nrows):
        for col in range(sheet.ncols):
            actual = read_cell(book, sheet, row, col)
            if actual is None:
                continue
            key = (row + 1, col + 1)
            seen.add(key)
            want = expected["cells"].get(key)
            if actual != want:
                problems.append(f"{path.name} ({key[0]}, {key[1]}): {actual}, expected {want}")
            if actual[0] == "date" and expected["format"] is not None and check_format:
                xf = book.xf_list[sheet.cell_xf_index(row, col)]
                code = book.format_map[xf.format_key].format_str
                if code != expected["format"]:
                    problems.append(f"{path.name} ({key[0]}, {key[1]}): format {code!r}")
    for key in sorted(set(expected["cells"]) - seen):
        problems.append(f"{path.name} {key}: empty, expected {expected['cells'][key]}")


def resave_with_libreoffice(paths, folder):
    """Opens the workbooks with LibreOffice headless and saves them into
    `folder` with its Excel 97 writer; returns an error text or None."""
    return programs.libreoffice_convert(paths, "xls:MS Excel 97", folder,
                                        pathlib.Path(folder) / "profile", LIBREOFFICE_SECONDS)


def as_format(case, extension):
    """The case as the .xlsx format gives it: other file names and log lines."""
    if extension == ".xls":
        return case
    lines = {}
    for stream in ("stdout", "stderr"):
        if case[stream] is not None:
            lines[stream] = ["xlsx-Datei" + line[len("xls-Datei"):]
                             if line.startswith("xls-Datei") else line for line in case[stream]]
    sheets = [dict(sheet, file=str(pathlib.Path(sheet["file"]).with_suffix(extension)))
              for sheet in case["sheets"]]
    return dict(case, sheets=sheets, **lines)


def run_case(converter, folder, extension, keep):
    """Runs the case in the format of `extension`; copies the workbooks
    written into `keep` (when given) as CASE-FILE."""
    case = as_format(parse_case(folder / "case.txt"), extension)
    inputs = case["inputs"] or sorted(folder.glob("*.csv"))
    format_option = ["--format", extension[1:]] if extension != ".xls" else []
    problems = []
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, **case["env"])
        result = programs.run([converter, *case["options"], *format_option, "-o", out, "--",
                               *map(str, inputs)], CONVERTER_SECONDS, env=env)
        if result.returncode != case["exit"]:
            problems.append(f"exit {result.returncode}, expected {case['exit']}")
        for stream in ("stdout", "stderr"):
            if case[stream] is not None:
                actual = getattr(result, stream).decode("utf-8").split("\n")[:-1]
                if actual != case[stream]:
                    problems.append(f"{stream}: {actual!r}\n  expected {case[stream]!r}")
        written = sorted(os.listdir(out))
        expected_files = sorted(s["file"] for s in case["sheets"])
        if written != expected_files:
            problems.append(f"files {written}, expected {expected_files}")
        for sheet in case["sheets"]:
            path = pathlib.Path(out) / sheet["file"]
            if path.exists():
                if extension == ".xls":
                    check_sheet(sheet, path, problems)
                else:
                    check_xlsx_sheet(sheet, path, problems)
                if keep is not None:
                    name = f"{folder.name}-{path.name}"
                    shutil.copyfile(path, keep / name)
                    keep_sheets.append((name, sheet, folder.name))
        if case["libreoffice"] and written:
            with tempfile.TemporaryDirectory() as resaved:
                error = resave_with_libreoffice([pathlib.Path(out) / w for w in written], resaved)
                if error:
                    problems.append(error)
                for sheet in case["sheets"] if not error else []:
                    found = []
                    # LibreOffice writes its own number formats: only the values count.
                    copy = pathlib.Path(resaved) / pathlib.Path(sheet["file"]).with_suffix(".xls")
                    check_sheet(sheet, copy, found, False)
                    problems += ["LibreOffice: " + problem for problem in found]
    return problems


# The workbooks kept for LibreOffice: (file name, expected sheet, case).
keep_sheets = []

# Comma, double quotes, UTF-8, cells as shown, every sheet to its own file
# (NAME-SHEET.csv).
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"

def julian(date):
    """The Julian calendar's (year, month, day) of a Gregorian date."""
    c = date.toordinal() + 1721425 + 32082
    d = (4 * c + 3) // 1461
    e = c - 1461 * d // 4
    m = (5 * e + 2) // 153
    return d - 4800 + m // 10, m + 3 - 12 * (m // 10), e - (153 * m + 2) // 5 + 1


def shown(want, date_format):
    """A cell as LibreOffice shows it. The cases give dates as xlrd reads
    them; LibreOffice counts serial numbers below 61 from 30 December 1899,
    one day earlier, and shows dates before 15 October 1582 in the Julian
    calendar. A number that is no integer it shows to 15 significant digits."""
    kind, value = want
    if kind == "number":
        return "%.15g" % float(value)
    if kind != "date":
        return value
    day, time = value.split(" ")
    year, month, mday = (int(part) for part in day.split("-"))
    date = datetime.date(year, month, mday)
    if date < datetime.date(1900, 3, 1):
        date -= datetime.timedelta(days=1)
    year, month, mday = (julian(date) if date < datetime.date(1582, 10, 15)
                         else (date.year, date.month, date.day))
    separator = "/" if date_format == "DD/MM/YYYY hh:mm:ss" else "."
    return f"{mday:02}{separator}{month:02}{separator}{year:04} {time}"


def check_libreoffice(folder):
    """Converts every kept workbook to CSV in one LibreOffice run and
    compares the cells shown with the expected ones; returns problems by
    case."""
    error = programs.libreoffice_convert([folder / name for name, _, _ in keep_sheets], CSV_FILTER,
                                         folder / "csv", folder / "profile", LIBREOFFICE_SECONDS)
    if error:
        sys.exit(error)
    problems = {}
    for name, sheet, case in keep_sheets:
        found = problems.setdefault(f"{case} ({pathlib.Path(name).suffix})", [])
        path = folder / "csv" / f"{pathlib.Path(name).stem}-{sheet['name']}.csv"
        if not path.exists():
            found.append(f"{name}: no CSV written")
            continue
        with open(path, encoding="utf-8", newline="") as file:
            rows = list(csv.reader(file))
        for row, fields in enumerate(rows):
            for column, field in enumerate(fields):
                want = sheet["cells"].get((row + 1, column + 1))
                wanted = shown(want, sheet["format"]) if want else ""
                if field != wanted:
                    found.append(f"{name} ({row + 1}, {column + 1}): {field!r}, "
                                 f"expected {wanted!r}")
        for (row, column), want in sheet["cells"].items():
            if row > len(rows) or column > len(rows[row - 1]):
                found.append(f"{name} ({row}, {column}): missing, expected {want}")
    return problems


def report(name, problems):
    print(f"{'FAIL' if problems else 'ok  '} {name}")
    for problem in problems:
        print("     " + problem)
    return bool(problems)


def main():
    arguments = sys.argv[1:]
    libreoffice = arguments[:1] == ["--libreoffice"]
    if libreoffice:
        arguments = arguments[1:]
    converter, golden = arguments[0], pathlib.Path(arguments[1])
    names = arguments[2:] or sorted(p.name for p in golden.iterdir()
                                    if (p / "case.txt").exists())
    failed = 0
    runs = 0
    with tempfile.TemporaryDirectory(prefix="tabwerk-golden-") as temporary:
        keep = pathlib.Path(temporary) if libreoffice else None
        for name in names:
            for extension in (".xls", ".xlsx"):
                runs += 1
                failed += report(f"{name} ({extension})",
                                 run_case(converter, golden / name, extension, keep))
        if libreoffice:
            for name, problems in check_libreoffice(keep).items():
                runs += 1
                failed += report(f"LibreOffice: {name}", problems)
    print(f"{runs - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
