"""The expectations that xls_fixtures writes beside each workbook.

NAME.json holds {"active": index, "sheets": [{"name": ..., "cells": [...]}]};
each cell is [row, column, kind, value, format?] with kind "text",
"number" (an integer), "decimal" (a double, which a reader must give back
exactly), "date" (value: days since 1899-12-30, with its format code) or
"blank" (a format and no value).
"""

import datetime
import json
import pathlib
import sys


class Case:
    def __init__(self, json_path):
        self.name = json_path.stem
        self.xls = json_path.with_suffix(".xls")
        data = json.loads(json_path.read_text(encoding="utf-8"))
        self.active = data["active"]
        self.sheets = [(s["name"], {(c[0], c[1]): c[2:] for c in s["cells"]}) for s in data["sheets"]]


def load_cases(folder):
    cases = [Case(p) for p in sorted(pathlib.Path(folder).glob("*.json"))]
    if not cases:
        sys.exit(f"no fixtures in {folder}")
    return cases


_DATE_CODES = {"DD.MM.YYYY hh:mm:ss": "%d.%m.%Y %H:%M:%S", "dd/mm/yyyy hh:mm:ss": "%d/%m/%Y %H:%M:%S"}


def shown(cell):
    """The text a spreadsheet shows for an expected cell."""
    kind, value = cell[0], cell[1]
    if kind == "text":
        return value
    if kind == "number":
        return str(value)
    if kind == "decimal":
        return format(value, ".15g")  # a spreadsheet shows 15 significant digits
    if kind == "date":
        seconds = round(value * 86400)
        moment = datetime.datetime(1899, 12, 30) + datetime.timedelta(seconds=seconds)
        return moment.strftime(_DATE_CODES[cell[2]])
    return ""


class Report:
    """Collects failures per case and prints the closing tally."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def case(self, name, problems):
        if problems:
            self.failed += 1
            print(f"FAIL {name}: {len(problems)} problem(s)")
            for problem in problems[:20]:
                print(f"  {problem}")
        else:
            self.passed += 1
            print(f"ok   {name}")

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed")
        sys.exit(1 if self.failed else 0)
