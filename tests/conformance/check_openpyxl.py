"""Reads every .xlsx fixture workbook with openpyxl and compares it with its
expectations: sheets, names, the active and selected sheet, every cell's
type, value and number format; and, with zipfile and ElementTree, each
sheet's dimension against the cells it holds.

Usage: python3 check_openpyxl.py FIXTURE_FOLDER  (Debian's python3-openpyxl)

openpyxl 3.0 hands back the format's _xHHHH_ escapes of the characters XML
cannot carry as they stand (it undoes only _x005F_, the escaped
underscore), so for a text with such characters the check expects those
escapes in its place, and so for a number format code, where it undoes no
escape at all; LibreOffice's check sees the characters themselves.
"""

import datetime
import re
import sys
import warnings
import xml.etree.ElementTree as ElementTree
import zipfile

import openpyxl
from openpyxl.utils import get_column_letter

from expectations import Report, load_cases

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
NOT_IN_XML = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]")


def as_openpyxl_reads(text):
    return NOT_IN_XML.sub(lambda match: "_x%04X_" % ord(match.group()), text)


def expected_moment(days):
    return datetime.datetime(1899, 12, 30) + datetime.timedelta(days=days)


def compare(where, cell, want):
    kind, value = want[0], want[1]
    if kind == "text":
        if cell.data_type != "s" or cell.value != as_openpyxl_reads(value):
            shown = cell.value if len(str(cell.value)) < 80 else f"{len(cell.value)} characters"
            return [f"{where}: {cell.data_type} {shown!r} instead of the expected text"]
        return []
    if kind == "number":
        if cell.data_type != "n" or type(cell.value) is not int or cell.value != value:
            return [f"{where}: {cell.data_type} {cell.value!r} instead of {value}"]
        return []
    if kind == "decimal":
        # Exactly the double written; one with an integer value reads as an int.
        if cell.data_type != "n" or type(cell.value) not in (int, float) or cell.value != value:
            return [f"{where}: {cell.data_type} {cell.value!r} instead of {value!r}"]
        return []
    if cell.number_format != as_openpyxl_reads(want[2]):
        return [f"{where}: format {cell.number_format!r} instead of {want[2]!r}"]
    if kind == "date":
        if not isinstance(cell.value, datetime.datetime):
            return [f"{where}: {cell.value!r} instead of a date-time"]
        if abs(cell.value - expected_moment(value)) > datetime.timedelta(milliseconds=1):
            return [f"{where}: {cell.value} instead of {expected_moment(value)}"]
        return []
    if cell.value is not None:  # a blank with its format
        return [f"{where}: {cell.value!r} instead of nothing"]
    return []


def dimension(cells):
    if not cells:
        return "A1"
    rows = [row for row, _ in cells]
    columns = [column for _, column in cells]
    first = f"{get_column_letter(min(columns) + 1)}{min(rows) + 1}"
    last = f"{get_column_letter(max(columns) + 1)}{max(rows) + 1}"
    return first if first == last else f"{first}:{last}"


def check_dimensions(case, path):
    problems = []
    with zipfile.ZipFile(path) as archive:
        for index, (name, expected) in enumerate(case.sheets):
            with archive.open(f"xl/worksheets/sheet{index + 1}.xml") as part:
                for _, element in ElementTree.iterparse(part):
                    if element.tag == MAIN + "dimension":
                        ref = element.get("ref")
                        if ref != dimension(expected):
                            problems.append(f"{name}: dimension {ref} instead of {dimension(expected)}")
                        break
                else:
                    problems.append(f"{name}: no dimension")
    return problems


def check(case):
    problems = []
    path = case.xls.with_suffix(".xlsx")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        book = openpyxl.load_workbook(path)
    problems += [f"openpyxl warned: {warning.message}" for warning in caught]
    names = [name for name, _ in case.sheets]
    if book.sheetnames != names:
        return problems + [f"sheets {book.sheetnames} instead of {names}"]
    if book.index(book.active) != case.active:
        problems.append(f"active sheet {book.index(book.active)} instead of {case.active}")
    for index, (name, expected) in enumerate(case.sheets):
        sheet = book.worksheets[index]
        if bool(sheet.sheet_view.tabSelected) != (index == case.active):
            problems.append(f"{name}: tabSelected is {sheet.sheet_view.tabSelected}")
        # The cells the file holds (the sheet's own table: walking every row
        # and column of a sheet that reaches XFD1048576 would take hours).
        held = {(row - 1, column - 1): cell for (row, column), cell in sheet._cells.items()}
        for (row, column), cell in sorted(held.items()):
            want = expected.get((row, column))
            if want is None:
                problems.append(f"{name}!{cell.coordinate}: unexpected {cell.value!r}")
            else:
                problems += compare(f"{name}!{cell.coordinate}", cell, want)
        for row, column in sorted(set(expected) - set(held)):
            problems.append(f"{name}!{get_column_letter(column + 1)}{row + 1}: missing")
    return problems + check_dimensions(case, path)


def main():
    report = Report()
    for case in load_cases(sys.argv[1]):
        report.case(case.name, check(case))
    report.finish()


if __name__ == "__main__":
    main()
