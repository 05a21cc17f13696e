#!/usr/bin/python3
"""Opens every workbook of the sample conversions with xlrd, an independent
reader, and checks the time axis: from the first data row down, column 2
holds date-times, each earlier than the one above, with no empty row between
them and none below the first empty row; readings stand only in rows that
have a time point.

Usage: check_sample_xlrd.py OUTPUT_DIR   (as written by sample_conversions)
"""
import pathlib
import sys

import xlrd

EMPTY = (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK)


def check(path, first_data_row):
    book = xlrd.open_workbook(str(path), formatting_info=True)
    sheet = book.sheet_by_index(0)
    problems = []
    above = None
    ended = False
    for row in range(first_data_row - 1, sheet.nrows):
        where = f"{path.name} row {row + 1}"
        kind = sheet.cell_type(row, 1) if sheet.ncols > 1 else xlrd.XL_CELL_EMPTY
        if kind in EMPTY:
            ended = True
        elif ended:
            problems.append(f"{where}: a time point below the end of the time axis")
        elif kind != xlrd.XL_CELL_DATE:
            problems.append(f"{where}: column 2 holds no date-time")
        else:
            value = sheet.cell_value(row, 1)
            if above is not None and not value < above:
                problems.append(f"{where}: {value} is not earlier than {above} above it")
            above = value
        has_time = kind not in EMPTY and not ended
        for col in range(2, sheet.ncols):
            if sheet.cell_type(row, col) not in EMPTY and not has_time:
                problems.append(f"{where}, column {col + 1}: a reading without a time point")
    return problems


def main():
    folder = pathlib.Path(sys.argv[1])
    cases = [line.split(" ") for line in (folder / "expected.txt").read_text().splitlines()]
    written = sorted(p.name for p in folder.glob("*.xls"))
    problems = []
    if written != sorted(name for name, _ in cases):
        problems.append(f"workbooks {written} differ from the list in expected.txt")
    for name, first_data_row in cases:
        try:
            problems += check(folder / name, int(first_data_row))
        except Exception as error:  # any failure to read is a finding
            problems.append(f"{name}: xlrd cannot read it: {error!r}")
    for problem in problems:
        print("FAIL " + problem)
    print(f"{len(cases)} workbooks read, {len(problems)} problems")
    return 1 if problems or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
