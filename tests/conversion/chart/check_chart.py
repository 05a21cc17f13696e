#!/usr/bin/python3
"""The chart sheet of converted workbooks, proven against the sheet.

Converts logger exports with "tabwerk-convert --format xlsx --chart" (the
example messung.csv, one series, 255 and 256 series, series with blank
cells between their points) and checks for each workbook:

- the log, with the hint on the first 255 series where there are more;
- openpyxl opens it and finds the worksheet and the chart sheet "Diagramm";
- the chart part, reached from the workbook through the relationships and
  parsed with ElementTree: one scatter series per logger series (at most
  255), its name the series' cell in the title row (which holds the name),
  its x values the whole time axis in column B (the rows from the one below
  "Zeitpunkt" to the last time point), its y values the series' column over
  the same rows; no cached values; blanks as gaps; the x axis with the time
  points' number format, not linked to the cells;
- LibreOffice headless opens every workbook and exports it as PDF, whose
  last page, the chart sheet, shows the names of the first and the last
  series of the chart in its legend (and not the 256th), and dates on the x
  axis where the legend leaves them room to stand upright (pdftotext).

Usage: check_chart.py TABWERK_CONVERT EXAMPLE_CSV
"""
import os
import pathlib
import re
import sys
import tempfile
import warnings
import xml.etree.ElementTree as ElementTree
import zipfile

import openpyxl
from openpyxl.utils import get_column_letter

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "support"))
import programs  # noqa: E402

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
PACKAGE_RELS = "{http://schemas.openxmlformats.org/package/2006/relationships}"
DOC_RELS = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"

HINT = "Hinweis: das Diagramm zeigt die ersten 255 Messreihen."

# Time limits in seconds, below ctest's 300 for the whole script: a hang
# ends the script, so a hang at one of them plus all other steps fits.
CONVERTER_SECONDS = 60
LIBREOFFICE_SECONDS = 180
POPPLER_SECONDS = 30


def export(series):
    """A logger export: `series` is a list of (name, [(minute, reading)...])
    given latest first; minutes count from 12 March 2024 10:00."""
    lines = ["Logger-Export", "Quelle: diagramm.trep", ""]
    for number, (name, points) in enumerate(series):
        if number:
            lines.append("")
        lines.append(f"{name};Messung;")
        for index, (minute, reading) in enumerate(points, start=1):
            hour, rest = divmod(600 + minute, 60)
            lines.append(f"{index};12/03/24;{hour:02}:{rest:02}:00;{reading}")
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


def many(count):
    return [(f"Kanal {s}", [(2, s), (1, s + 1), (0, s + 2)]) for s in range(1, count + 1)]


def blanks():
    """Blank cells between points: A lacks minutes 3 and 4, C has one point,
    and the time axis has 11 rows (minutes 10 down to 0)."""
    a = [(m, 20 + m) for m in range(10, -1, -1) if m not in (3, 4)]
    b = [(m, 10 - m) for m in range(10, -1, -2)]
    c = [(5, 7)]
    return [("A Außen", a), ("B Innen", b), ("C einmal", c)]


def relationship_targets(archive, part):
    folder, name = part.rsplit("/", 1) if "/" in part else ("", part)
    rels = f"{folder}/_rels/{name}.rels" if folder else f"_rels/{name}.rels"
    root = ElementTree.fromstring(archive.read(rels))
    targets = {}
    for relationship in root.iter(PACKAGE_RELS + "Relationship"):
        target = os.path.normpath(os.path.join(folder, relationship.get("Target")))
        targets[relationship.get("Id")] = (relationship.get("Type").rsplit("/", 1)[1], target)
    return targets


def chart_part(archive):
    """Follows workbook -> chart sheet -> drawing -> chart; returns the
    chart sheet's name and the chart part's root."""
    workbook = ElementTree.fromstring(archive.read("xl/workbook.xml"))
    targets = relationship_targets(archive, "xl/workbook.xml")
    for sheet in workbook.iter(MAIN + "sheet"):
        kind, part = targets[sheet.get(DOC_RELS + "id")]
        if kind != "chartsheet":
            continue
        drawing_id = ElementTree.fromstring(archive.read(part)).find(MAIN + "drawing").get(
            DOC_RELS + "id")
        kind, drawing = relationship_targets(archive, part)[drawing_id]
        assert kind == "drawing", kind
        chart_id = next(ElementTree.fromstring(archive.read(drawing)).iter(C + "chart")).get(
            DOC_RELS + "id")
        kind, chart = relationship_targets(archive, drawing)[chart_id]
        assert kind == "chart", kind
        return sheet.get("name"), ElementTree.fromstring(archive.read(chart))
    return None, None


def formula(element, path):
    found = element.find(path)
    return None if found is None else found.text


def check_chart(path, names):
    """Checks the chart of workbook `path` against its sheet; `names` are the
    export's series names in order."""
    problems = []
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        book = openpyxl.load_workbook(path)
    problems += [f"openpyxl warned: {warning.message}" for warning in caught]
    if book.sheetnames != ["Tabelle3", "Diagramm"]:
        return problems + [f"sheets {book.sheetnames}"]
    if len(book.chartsheets) != 1 or book.chartsheets[0].title != "Diagramm":
        problems.append(f"chart sheets {book.chartsheets}")
    sheet = book["Tabelle3"]

    # The layout as a reader sees it: the title row holds "Zeitpunkt" in B,
    # the time axis runs below it to its last time point.
    title = next(row for row in range(1, sheet.max_row + 1) if sheet.cell(row, 2).value == "Zeitpunkt")
    first = last = title + 1
    while sheet.cell(last + 1, 2).is_date:
        last += 1
    axis_format = sheet.cell(first, 2).number_format

    with zipfile.ZipFile(path) as archive:
        name, chart = chart_part(archive)
    if name != "Diagramm" or chart is None:
        return problems + [f"no chart sheet found through the relationships ({name})"]
    plots = list(chart.iter(C + "scatterChart"))
    if len(plots) != 1 or plots[0].find(C + "scatterStyle").get("val") not in ("lineMarker", "line"):
        problems.append("not one scatter chart with lines")
    series = chart.findall(f".//{C}scatterChart/{C}ser")
    if len(series) != min(len(names), 255):
        problems.append(f"{len(series)} series instead of {min(len(names), 255)}")
    for index, ser in enumerate(series):
        column = get_column_letter(3 + index)
        want = {
            "name": f"'Tabelle3'!${column}${title}",
            "x": f"'Tabelle3'!$B${first}:$B${last}" if last > first else f"'Tabelle3'!$B${first}",
            "y": (f"'Tabelle3'!${column}${first}:${column}${last}" if last > first
                  else f"'Tabelle3'!${column}${first}"),
        }
        got = {
            "name": formula(ser, f"{C}tx/{C}strRef/{C}f"),
            "x": formula(ser, f"{C}xVal/{C}numRef/{C}f"),
            "y": formula(ser, f"{C}yVal/{C}numRef/{C}f"),
        }
        if got != want:
            problems.append(f"series {index + 1}: {got} instead of {want}")
        if sheet[f"{column}{title}"].value != names[index]:
            problems.append(f"series {index + 1}: {column}{title} holds "
                            f"{sheet[f'{column}{title}'].value!r}, not {names[index]!r}")
        smooth = ser.find(C + "smooth")
        if smooth is None or smooth.get("val") not in ("0", "false"):
            problems.append(f"series {index + 1}: not straight lines")
    cached = [element.tag for element in chart.iter()
              if element.tag in (C + "numCache", C + "strCache", C + "numLit", C + "strLit")]
    if cached:
        problems.append(f"cached values: {set(cached)}")
    blanks_as = chart.find(f"{C}chart/{C}dispBlanksAs")
    if blanks_as is None or blanks_as.get("val") != "gap":
        problems.append("blank cells are not written as gaps")
    if chart.find(f"{C}chart/{C}legend") is None:
        problems.append("no legend")
    axes = chart.findall(f"{C}chart/{C}plotArea/{C}valAx")
    x_axis = [axis for axis in axes if axis.find(C + "axPos").get("val") == "b"]
    if len(axes) != 2 or len(x_axis) != 1:
        problems.append("not an x and a y value axis")
    else:
        number_format = x_axis[0].find(C + "numFmt")
        if number_format is None or number_format.get("formatCode") != axis_format or \
                number_format.get("sourceLinked") != "0":
            problems.append(f"x axis format {number_format.attrib if number_format is not None else None}"
                            f" instead of {axis_format!r}, not linked")
    return problems


def check_libreoffice(paths, folder):
    """Exports every workbook as PDF in one LibreOffice run; the last page of
    each is its chart sheet. Returns problems by workbook."""
    error = programs.libreoffice_convert([path for path, _ in paths], "pdf", folder / "pdf",
                                         folder / "profile", LIBREOFFICE_SECONDS)
    if error:
        sys.exit(error)
    problems = {}
    for path, names in paths:
        pdf = folder / "pdf" / (path.stem + ".pdf")
        found = problems.setdefault(path.name, [])
        if not pdf.exists():
            found.append("no PDF written")
            continue
        info = programs.run(["pdfinfo", str(pdf)], POPPLER_SECONDS, text=True, check=True)
        pages = int(re.search(r"^Pages:\s+(\d+)", info.stdout, re.M).group(1))
        text = programs.run(["pdftotext", "-f", str(pages), "-l", str(pages), "-layout", str(pdf),
                             "-"], POPPLER_SECONDS, text=True, check=True).stdout
        shown = names[:255]
        for name in (shown[0], shown[-1]):
            if name not in text:
                found.append(f"the chart page does not show {name!r}")
        if len(names) > 255 and names[255] in text:
            found.append(f"the chart page shows {names[255]!r}")
        # A legend of 255 names squeezes the plot, and the x axis labels turn
        # on their side, where pdftotext reads them apart.
        if len(names) < 20 and not re.search(r"\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d", text):
            found.append("the chart page shows no date on its x axis")
    return problems


def main():
    converter, example = sys.argv[1], pathlib.Path(sys.argv[2])
    cases = {
        "messung": (example.read_bytes(), ["T1 Vorlauf", "T2 Rücklauf", "T3 Außen",
                                           "F1 Feuchte", "P1 Druck", "K1 Kompressor"]),
        "eine": (export(many(1)), ["Kanal 1"]),
        "luecken": (export(blanks()), ["A Außen", "B Innen", "C einmal"]),
        "reihen255": (export(many(255)), [f"Kanal {s}" for s in range(1, 256)]),
        "reihen256": (export(many(256)), [f"Kanal {s}" for s in range(1, 257)]),
    }
    failed = 0
    with tempfile.TemporaryDirectory(prefix="tabwerk-chart-") as temporary:
        folder = pathlib.Path(temporary)
        converted = []
        for name, (data, names) in cases.items():
            (folder / f"{name}.csv").write_bytes(data)
            workbook = folder / f"{name}.xlsx"
            result = programs.run(
                [converter, "--format", "xlsx", "--chart", "-o", str(folder), str(folder / f"{name}.csv")],
                CONVERTER_SECONDS, text=True, env=dict(os.environ, LANG="de_DE.UTF-8"))
            log = ["", "Start ...", "xlsx-Datei gespeichert."] + ([HINT] if len(names) > 255 else []) + \
                ["fertig."]
            problems = []
            if result.returncode != 0 or result.stdout.split("\n") != log + [""]:
                problems.append(f"exit {result.returncode}, log {result.stdout!r}, {result.stderr!r}")
            if not workbook.is_file():
                problems.append(f"no workbook {workbook.name} written")
            if not problems:
                problems += check_chart(workbook, names)
                converted.append((workbook, names))
            failed += report(name, problems)
        if converted:
            for name, problems in check_libreoffice(converted, folder).items():
                failed += report(f"LibreOffice: {name}", problems)
        else:
            print("LibreOffice not started: no workbook was converted")
    print(f"{len(cases) + len(converted) - failed} passed, {failed} failed")
    return 1 if failed else 0


def report(name, problems):
    print(f"{'FAIL' if problems else 'ok  '} {name}")
    for problem in problems[:20]:
        print("     " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
