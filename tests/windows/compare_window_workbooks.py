#!/usr/bin/python3
"""The workbooks the Windows window saved in its tests, beside the Linux build.

tests/winapp/test_main_window.cpp converts examples/messung.csv from the
real window under Wine, as .xls and as .xlsx, and keeps both workbooks in
FOLDER. The Linux build converts the same example for a German user; the
.xls must be equal byte for byte, the .xlsx part by part and stored alike,
its save time aside (as tests/identity/compare_conversions.py compares).

Usage: compare_window_workbooks.py LINUX_CONVERT FOLDER
"""
import os
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "identity"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import compare_conversions  # noqa: E402
import programs  # noqa: E402

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE = SOURCE / "examples" / "messung.csv"
SECONDS = 120


def main():
    linux_convert, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("LC_")}
    environment["LANG"] = "de_DE.UTF-8"
    found = []
    with tempfile.TemporaryDirectory() as temp:
        for format_name in ("xls", "xlsx"):
            programs.run([linux_convert, "-f", format_name, "-o", temp, str(EXAMPLE)], SECONDS,
                         env=environment, check=True)
            name = f"messung.{format_name}"
            window = folder / name
            if not window.exists():
                found.append(f"{window}: the window's test saved no workbook")
                continue
            linux_raw, window_raw = (pathlib.Path(temp) / name).read_bytes(), window.read_bytes()
            if linux_raw == window_raw:
                continue
            if format_name == "xlsx":
                found += compare_conversions.compare_xlsx(name, linux_raw, window_raw)
            else:
                found.append(f"{name}: bytes differ, "
                             f"{compare_conversions.first_difference(linux_raw, window_raw)}")
    for line in found:
        print("FEHLER:", line, flush=True)
    print(f"2 Arbeitsmappen des Fensters verglichen, {len(found)} Unterschiede")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
