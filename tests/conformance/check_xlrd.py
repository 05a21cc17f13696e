"""Reads every fixture workbook with xlrd and compares it with its
expectations: sheets, names, the selected sheet, every cell's type and
value, and the format of dates and formatted blanks.

Usage: python3 check_xlrd.py FIXTURE_FOLDER  (Debian's python3-xlrd)
"""

import io
import struct
import sys

import xlrd

from expectations import Report, load_cases


def check(case):
    problems = []
    log = io.StringIO()
    book = xlrd.open_workbook(str(case.xls), formatting_info=True, ragged_rows=True, logfile=log)
    if log.getvalue().strip():
        problems.append(f"xlrd reported: {log.getvalue().strip()[:500]}")
    names = [name for name, _ in case.sheets]
    if book.sheet_names() != names:
        problems.append(f"sheets {book.sheet_names()} instead of {names}")
        return problems
    for index, (name, expected) in enumerate(case.sheets):
        sheet = book.sheet_by_index(index)
        if bool(sheet.sheet_selected) != (index == case.active):
            problems.append(f"{name}: selected is {sheet.sheet_selected}")
        for row in range(sheet.nrows):
            for column in range(sheet.row_len(row)):
                cell = sheet.cell(row, column)
                want = expected.get((row, column))
                if want is None:
                    if cell.ctype != xlrd.XL_CELL_EMPTY:
                        problems.append(f"{name}!{row},{column}: unexpected {cell!r}")
                    continue
                problems.extend(compare(book, sheet, row, column, cell, want))
        for row, column in expected:
            if row >= sheet.nrows or column >= sheet.row_len(row):
                problems.append(f"{name}!{row},{column}: missing")
    return problems


def compare(book, sheet, row, column, cell, want):
    where = f"{sheet.name}!{row},{column}"
    kind, value = want[0], want[1]
    types = {"text": xlrd.XL_CELL_TEXT, "number": xlrd.XL_CELL_NUMBER,
             "date": xlrd.XL_CELL_DATE, "blank": xlrd.XL_CELL_BLANK}
    if cell.ctype != types[kind]:
        return [f"{where}: type {cell.ctype} instead of {kind}"]
    if kind in ("text", "number", "date") and cell.value != value:
        shown = cell.value if len(str(cell.value)) < 80 else f"{len(cell.value)} characters"
        return [f"{where}: {shown!r} instead of the expected value"]
    if kind in ("date", "blank"):
        xf = book.xf_list[sheet.cell_xf_index(row, column)]
        code = book.format_map[xf.format_key].format_str
        if code != want[2]:
            return [f"{where}: format {code!r} instead of {want[2]!r}"]
    return []


def difat_sectors(path):
    with open(path, "rb") as file:
        header = file.read(512)
    return struct.unpack_from("<I", header, 0x48)[0]


def main():
    report = Report()
    for case in load_cases(sys.argv[1]):
        problems = check(case)
        if case.name == "gross" and difat_sectors(case.xls) == 0:
            problems.append("the large workbook has no DIFAT sector")
        report.case(case.name, problems)
    report.finish()


if __name__ == "__main__":
    main()
