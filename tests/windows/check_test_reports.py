#!/usr/bin/python3
"""Judges GoogleTest programs by their XML reports (--gtest_output=xml).

Usage: check_test_reports.py REPORT_DIR NAME...

REPORT_DIR holds NAME.xml and the program's output NAME.log for each NAME. A
program passes when its report exists, parses, lists at least one test, as
many test cases as it counts, and neither failures nor errors. Prints one
line per program and the failures' messages; exits 1 when one did not pass.
"""

import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def judge(report_dir, name):
    """Returns (passed, summary line, lines of detail)."""
    report = report_dir / f"{name}.xml"
    log = report_dir / f"{name}.log"
    tail = log.read_text(errors="replace").splitlines()[-20:] if log.exists() else []
    if not report.exists():
        return False, f"{name}: kein Bericht", tail
    try:
        root = ElementTree.parse(report).getroot()
    except ElementTree.ParseError as error:
        return False, f"{name}: Bericht unlesbar ({error})", tail
    counted = int(root.get("tests", "0"))
    cases = root.findall("./testsuite/testcase")
    failures = int(root.get("failures", "0"))
    errors = int(root.get("errors", "0"))
    skipped = sum(1 for case in cases if case.find("skipped") is not None)
    detail = []
    for case in cases:
        for failure in case.findall("failure") + case.findall("error"):
            detail.append(f"  {case.get('classname')}.{case.get('name')}:")
            detail.extend("    " + line for line in (failure.text or "").splitlines())
    summary = (f"{name}: {counted} Tests, {failures} Fehlschläge, {errors} Fehler, "
               f"{skipped} übersprungen, {float(root.get('time', '0')):.1f} s")
    if counted == 0 or len(cases) != counted:
        return False, f"{summary} (der Bericht listet {len(cases)} Fälle)", tail
    return failures == 0 and errors == 0, summary, detail


def main():
    report_dir = Path(sys.argv[1])
    passed_all = True
    for name in sys.argv[2:]:
        passed, summary, detail = judge(report_dir, name)
        print(summary)
        for line in detail:
            print(line)
        passed_all = passed_all and passed
    return 0 if passed_all else 1


if __name__ == "__main__":
    sys.exit(main())
