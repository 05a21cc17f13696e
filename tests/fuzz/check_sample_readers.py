#!/usr/bin/python3
"""Opens every workbook of the sample conversions of one format with an
independent reader (xlrd for .xls, openpyxl for .xlsx), and checks the time
axis: from the first data row down, column 2 holds date-times, each earlier
than the one above, with no empty row between them and none below the first
empty row; readings stand only in rows that have a time point.

Usage: check_sample_readers.py xlrd|openpyxl OUTPUT_DIR
       (OUTPUT_DIR as written by sample_conversions)
"""
import pathlib
import sys

EMPTY, DATE, OTHER = "empty", "date", "other"


class XlrdSheet:
    """The first sheet as xlrd reads it."""
    suffix = ".xls"

    def __init__(self, path):
        import xlrd
        self.xlrd = xlrd
        self.sheet = xlrd.open_workbook(str(path), formatting_info=True).sheet_by_index(0)
        self.nrows, self.ncols = self.sheet.nrows, self.sheet.ncols

    def kind(self, row, col):
        if col >= self.ncols:
            return EMPTY
        kind = self.sheet.cell_type(row, col)
        if kind in (self.xlrd.XL_CELL_EMPTY, self.xlrd.XL_CELL_BLANK):
            return EMPTY
        return DATE if kind == self.xlrd.XL_CELL_DATE else OTHER

    def serial(self, row, col):
        return self.sheet.cell_value(row, col)


class OpenpyxlSheet:
    """The first sheet as openpyxl reads it, its cells by row."""
    suffix = ".xlsx"

    def __init__(self, path):
        import openpyxl
        import openpyxl.utils.datetime
        self.to_excel = openpyxl.utils.datetime.to_excel
        sheet = openpyxl.load_workbook(str(path), read_only=True).worksheets[0]
        self.rows = {}
        for cells in sheet.iter_rows():
            for cell in cells:
                if cell.value is not None:
                    self.rows.setdefault(cell.row - 1, {})[cell.column - 1] = cell
        self.nrows = 1 + max(self.rows, default=-1)
        self.ncols = 1 + max((max(cells) for cells in self.rows.values()), default=-1)

    def kind(self, row, col):
        cell = self.rows.get(row, {}).get(col)
        if cell is None:
            return EMPTY
        return DATE if cell.is_date else OTHER

    def serial(self, row, col):
        return self.to_excel(self.rows[row][col].value)


def check(path, first_data_row, reader):
    sheet = reader(path)
    problems = []
    above = None
    ended = False
    for row in range(first_data_row - 1, sheet.nrows):
        where = f"{path.name} row {row + 1}"
        kind = sheet.kind(row, 1)
        if kind == EMPTY:
            ended = True
        elif ended:
            problems.append(f"{where}: a time point below the end of the time axis")
        elif kind != DATE:
            problems.append(f"{where}: column 2 holds no date-time")
        else:
            value = sheet.serial(row, 1)
            if above is not None and not value < above:
                problems.append(f"{where}: {value} is not earlier than {above} above it")
            above = value
        has_time = kind != EMPTY and not ended
        for col in range(2, sheet.ncols):
            if sheet.kind(row, col) != EMPTY and not has_time:
                problems.append(f"{where}, column {col + 1}: a reading without a time point")
    return problems


def main():
    reader = {"xlrd": XlrdSheet, "openpyxl": OpenpyxlSheet}[sys.argv[1]]
    folder = pathlib.Path(sys.argv[2])
    cases = [line.split(" ") for line in (folder / "expected.txt").read_text().splitlines()]
    cases = [(name, row) for name, row in cases if name.endswith(reader.suffix)]
    written = sorted(p.name for p in folder.glob("*" + reader.suffix))
    problems = []
    if written != sorted(name for name, _ in cases):
        problems.append(f"workbooks {written} differ from the list in expected.txt")
    for name, first_data_row in cases:
        try:
            problems += check(folder / name, int(first_data_row), reader)
        except Exception as error:  # any failure to read is a finding
            problems.append(f"{name}: {sys.argv[1]} cannot read it: {error!r}")
    for problem in problems:
        print("FAIL " + problem)
    print(f"{len(cases)} workbooks read, {len(problems)} problems")
    return 1 if problems or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
