#!/usr/bin/python3
"""Golden conversions: each folder here is one call of tabwerk-convert.

A folder holds its logger exports (*.csv, converted in name order in one
call, so the engine's state carries from file to file) and case.txt with
what must come out of it, read back with xlrd:

    input PATH          optional: a file to convert, relative to the project
    option ARGUMENT     optional: an option of the call, before the files
    env NAME=VALUE      optional: the call's environment
    reader libreoffice  optional: LibreOffice headless reads the workbooks too;
                        it saves them with its own Excel 97 writer, whose
                        numbers xlrd then reads as exactly as ours
    exit N              the exit status
    [stdout] / [stderr] the exact lines that follow, up to the next section
    [sheet FILE NAME]   the workbook FILE has one sheet NAME holding exactly
                        the cells that follow, as "ROW COL KIND VALUE"
                        (1-based; KIND text, int, number or date
                        "YYYY-MM-DD hh:mm:ss"; a number that is no integer
                        as the shortest text that reads back as it, the
                        number exactly)
    format CODE         inside a sheet: the number format of every date cell

The target folder must hold exactly the workbooks of the [sheet] sections.

Usage: run_golden.py TABWERK_CONVERT GOLDEN_DIR [CASE...]
"""
import datetime
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import xlrd

PROJECT = pathlib.Path(__file__).resolve().parents[3]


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
            section.append(raw)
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
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        return "LibreOffice (soffice) is not installed"
    profile = pathlib.Path(folder) / "profile"
    command = [soffice, f"-env:UserInstallation={profile.as_uri()}", "--headless", "--norestore",
               "--convert-to", "xls:MS Excel 97", "--outdir", str(folder), *map(str, paths)]
    result = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        return f"soffice failed ({result.returncode}): {result.stderr}"
    return None


def run_case(converter, folder):
    case = parse_case(folder / "case.txt")
    inputs = case["inputs"] or sorted(folder.glob("*.csv"))
    problems = []
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, **case["env"])
        result = subprocess.run([converter, *case["options"], "-o", out, "--",
                                 *map(str, inputs)],
                                capture_output=True, env=env, timeout=120)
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
                check_sheet(sheet, path, problems)
        if case["libreoffice"] and written:
            with tempfile.TemporaryDirectory() as resaved:
                error = resave_with_libreoffice([pathlib.Path(out) / w for w in written], resaved)
                if error:
                    problems.append(error)
                for sheet in case["sheets"] if not error else []:
                    found = []
                    # LibreOffice writes its own number formats: only the values count.
                    check_sheet(sheet, pathlib.Path(resaved) / sheet["file"], found, False)
                    problems += ["LibreOffice: " + problem for problem in found]
    return problems


def main():
    converter, golden = sys.argv[1], pathlib.Path(sys.argv[2])
    names = sys.argv[3:] or sorted(p.name for p in golden.iterdir() if (p / "case.txt").exists())
    failed = 0
    for name in names:
        problems = run_case(converter, golden / name)
        print(f"{'FAIL' if problems else 'ok  '} {name}")
        for problem in problems:
            print("     " + problem)
        failed += bool(problems)
    print(f"{len(names) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
