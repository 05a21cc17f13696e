#!/usr/bin/env python3
"""Writes the example logger exports in examples/ (Windows-1252, CR LF).

beispiel.csv is the small export of the README; messung.csv a realistic one:
six series of some thousand readings each, shared and distinct time points,
one series given earliest first, a preamble with umlauts, ";" separator.
"""
import datetime
import math
import pathlib

EXAMPLES = pathlib.Path(__file__).resolve().parent.parent / "examples"

BEISPIEL = [
    "Logger-Export",
    "Gerät: Typ A",
    "Quelle: messung.trep",
    "Kanal 1:Temperatur",
    "1,12/03/10,10:30:00,215.0",
    "2,12/03/10,10:00:00,210.0",
    "",
    "Kanal 2:Feuchte",
    "1,12/03/10,10:30:00,45.3",
    "2,12/03/10,10:15:00,47.9",
]

PREAMBLE = [
    "Datenlogger-Export",
    "Gerät: ZL-8 Mehrkanal-Datenlogger, Seriennr. 0815-4711",
    "Standort: Kühlhaus Süd, Halle 3 (Außenwand)",
    "Messintervall: 1 min; Sensoren: Pt100, kapazitiv, µ-Drucksensor",
    "Quelle: C:\\Messdaten\\kuehlhaus_maerz.trep",
    "",
]

START = datetime.datetime(2024, 3, 12, 0, 0, 0)


def series(name, description, count, step_minutes, offset_minutes, value, earliest_first=False):
    points = [START + datetime.timedelta(minutes=offset_minutes + i * step_minutes)
              for i in range(count)]
    points.sort(reverse=not earliest_first)
    lines = [f"{name};{description};"]
    for index, point in enumerate(points, start=1):
        reading = value(index)
        lines.append(f"{index};{point:%d/%m/%y};{point:%H:%M:%S};{reading:.2f}")
    return lines


def main():
    EXAMPLES.mkdir(exist_ok=True)
    write(EXAMPLES / "beispiel.csv", BEISPIEL)

    lines = list(PREAMBLE)
    blocks = [
        series("T1 Vorlauf", "Temperatur in °C", 3000, 1, 0,
               lambda i: 4.0 + 1.5 * math.sin(i / 90)),
        series("T2 Rücklauf", "Temperatur in °C", 3000, 1, 0,
               lambda i: 6.0 + 1.2 * math.sin(i / 80) - 0.3),
        series("T3 Außen", "Temperatur in °C", 1500, 2, 0,
               lambda i: -3.5 + 4.0 * math.sin(i / 200)),
        series("F1 Feuchte", "relative Luftfeuchte in %", 3000, 1, 0,
               lambda i: 62.0 + 8.0 * math.cos(i / 150)),
        series("P1 Druck", "Luftdruck in hPa", 1000, 3, 1,
               lambda i: 1013.25 + 5.0 * math.sin(i / 300), earliest_first=True),
        series("K1 Kompressor", "Leistung in kW", 2500, 1, 500,
               lambda i: 12.0 + 3.0 * math.sin(i / 40)),
    ]
    for number, block in enumerate(blocks):
        if number > 0:
            lines.append("")
        lines.extend(block)
    write(EXAMPLES / "messung.csv", lines)


def write(path, lines):
    path.write_bytes("".join(line + "\r\n" for line in lines).encode("cp1252"))


if __name__ == "__main__":
    main()
