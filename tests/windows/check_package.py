#!/usr/bin/python3
"""The Windows package, ZARN_Tabwerk-<version>-win64.zip, as a user gets it.

Its listing must be exactly the one folder with the programs (the window
only when the build has it), the examples in Beispiele/ and LIESMICH.txt,
every entry stamped with the commit's time (SOURCE_DATE_EPOCH when given),
the examples those of the repository. Each program may import only DLLs
of the system, none that would have to lie beside it. LIESMICH.txt must be UTF-8 with a
byte order mark and CR LF line ends and hold the converter's help as the
packaged converter prints it. Unpacked into a fresh folder whose name has a
blank and an umlaut, the converter runs from there under Wine on both
examples, named as a user in that folder names them, and its workbooks in
both formats equal the Linux build's byte for byte. A packaged window,
started there on an example, shows its main window with the program's
caption, closes when asked to and then has written its settings file
beside itself, the folder's name in the ANSI code page.

Usage: check_package.py --wine WINE --linux-convert PROGRAM --build DIR
                        [--probe WINDOW_PROBE]  (needed when the window is packaged)
"""
import argparse
import datetime
import os
import pathlib
import signal
import struct
import subprocess
import sys
import tempfile
import zipfile

import pefile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import programs  # noqa: E402

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = ["beispiel.csv", "messung.csv"]
SECONDS = 60
# Wine's first showing of a window in a fresh prefix can take long on a
# busy machine.
WINDOW_SECONDS = 120
BOM = b"\xef\xbb\xbf"


def fail(message):
    sys.exit(f"check_package.py: {message}")


def expected_time():
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    result = programs.run(["git", "-C", str(SOURCE), "log", "-1", "--format=%ct"], SECONDS,
                          text=True, check=True)
    return int(result.stdout)


def extended_mtime(info):
    """The modification time of the entry's extended time stamp field
    (0x5455), which holds it to the second and in UTC."""
    extra = info.extra
    while len(extra) >= 4:
        tag, size = struct.unpack("<HH", extra[:4])
        if tag == 0x5455 and size >= 5 and extra[4] & 1:
            return struct.unpack("<I", extra[5:9])[0]
        extra = extra[4 + size:]
    return None


def check_listing(archive, top, window):
    program_files = ["tabwerk-convert.exe"] + (["ZARN_Tabwerk.exe"] if window else [])
    expected = sorted([f"{top}/{name}" for name in program_files + ["LIESMICH.txt"]] +
                      [f"{top}/Beispiele/"] + [f"{top}/Beispiele/{name}" for name in EXAMPLES])
    names = sorted(archive.namelist())
    if names != expected:
        fail(f"the package holds {names}, expected {expected}")

    stamp = expected_time()
    dos_time = datetime.datetime.fromtimestamp(stamp - stamp % 2, datetime.timezone.utc)
    for info in archive.infolist():
        if extended_mtime(info) != stamp or info.date_time != dos_time.timetuple()[:6]:
            fail(f"{info.filename}: time {info.date_time} (extended {extended_mtime(info)}), "
                 f"expected {stamp} ({dos_time:%Y-%m-%d %H:%M:%S} UTC)")
    for name in EXAMPLES:
        if archive.read(f"{top}/Beispiele/{name}") != (SOURCE / "examples" / name).read_bytes():
            fail(f"Beispiele/{name} differs from examples/{name}")


def check_imports(folder):
    """Every DLL a packaged program imports is one of the system's, found
    in the Wine prefix's system32 (where Wine keeps its own stand-ins)."""
    system32 = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c" / "windows" / "system32"
    system_dlls = {path.name.lower() for path in system32.iterdir()}
    for program in sorted(folder.glob("*.exe")):
        image = pefile.PE(str(program), fast_load=True)
        image.parse_data_directories(
            [pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
        imports = {entry.dll.decode().lower() for entry in image.DIRECTORY_ENTRY_IMPORT}
        if not imports <= system_dlls:
            fail(f"{program.name} imports DLLs the system lacks: {sorted(imports - system_dlls)}")


def check_readme(folder, wine, window):
    readme = (folder / "LIESMICH.txt").read_bytes()
    if not readme.startswith(BOM):
        fail("LIESMICH.txt does not start with the UTF-8 byte order mark")
    if readme.count(b"\n") != readme.count(b"\r\n") or readme.count(b"\r") != readme.count(b"\n"):
        fail("LIESMICH.txt has line ends other than CR LF")
    text = readme[len(BOM):].decode("utf-8")
    help_text = programs.run([wine, str(folder / "tabwerk-convert.exe"), "--help"], SECONDS,
                             check=True).stdout.decode("utf-8")
    if help_text not in text:
        fail("LIESMICH.txt does not hold the output of tabwerk-convert.exe --help")
    for needle in ["sie ist in einem anderen Programm geöffnet", "Beispiele\\beispiel.csv"]:
        if needle not in text:
            fail(f"LIESMICH.txt does not say {needle!r}")
    if "[Fenster]" in text or ("ZARN_Tabwerk.ini" in text) != window:
        fail("LIESMICH.txt's lines of the window do not match the package's programs")


def check_conversions(folder, wine, linux_convert, work):
    """The packaged converter, started in its folder on the examples as
    relative Windows paths, beside the Linux build on the repository's."""
    env = dict(os.environ, LANG="de_DE.UTF-8")
    env.pop("LC_ALL", None)
    sources = [f"Beispiele\\{name}" for name in EXAMPLES]
    for workbook_format in ["xls", "xlsx"]:
        windows_out = folder / f"Arbeitsmappen {workbook_format}"
        linux_out = work / f"linux {workbook_format}"
        linux_out.mkdir()
        command = [wine, "tabwerk-convert.exe", "-f", workbook_format, "-o",
                   windows_out.name, *sources]
        windows_out.mkdir()
        with_wine = programs.run(command, SECONDS, env=env, cwd=folder)
        on_linux = programs.run([linux_convert, "-f", workbook_format, "-o", str(linux_out),
                                 *(str(SOURCE / "examples" / name) for name in EXAMPLES)],
                                SECONDS, env=env)
        if with_wine.returncode != 0 or on_linux.returncode != 0:
            fail(f"-f {workbook_format}: exit status {with_wine.returncode} under Wine "
                 f"({with_wine.stderr!r}), {on_linux.returncode} on Linux")
        for name in EXAMPLES:
            workbook = pathlib.Path(name).with_suffix(f".{workbook_format}").name
            if (windows_out / workbook).read_bytes() != (linux_out / workbook).read_bytes():
                fail(f"{workbook} from the package differs from the Linux build's")


def windows_path(path):
    """The Windows form of a path of this machine: Wine's drive Z: is "/"."""
    return "Z:" + str(path).replace("/", "\\")


def check_window(folder, wine, probe, version):
    """The packaged window, started in its folder on an example under
    Wine (on the run's own display), until its main window shows; closed
    by WM_CLOSE as by its close box, it must end with status 0 and leave
    ZARN_Tabwerk.ini beside itself with the defaults: both folders the
    program's own."""
    env = dict(os.environ, LANG="de_DE.UTF-8")
    env.pop("LC_ALL", None)
    with subprocess.Popen([wine, "ZARN_Tabwerk.exe", "Beispiele\\beispiel.csv"], cwd=folder,
                          env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, start_new_session=True) as window:
        try:
            shown = programs.run([wine, str(probe), "TfrmZarnKonv", "ZARN_Tabwerk (Version ",
                                  str(WINDOW_SECONDS), "close"], WINDOW_SECONDS + SECONDS,
                                 text=True, env=env)
            if shown.returncode != 0:
                fail(f"ZARN_Tabwerk.exe showed no main window ({shown.stderr.strip()}); "
                     f"it {'runs' if window.poll() is None else f'ended with {window.returncode}'}")
            caption = shown.stdout.splitlines()[0].strip()
            if caption != f"ZARN_Tabwerk (Version {version})":
                fail(f"the main window's caption is {caption!r}")
            try:
                _, errors = window.communicate(timeout=SECONDS)
            except subprocess.TimeoutExpired:
                fail(f"ZARN_Tabwerk.exe did not end within {SECONDS} s of WM_CLOSE")
            if window.returncode != 0:
                fail(f"ZARN_Tabwerk.exe ended with {window.returncode} ({errors!r})")
        finally:
            if window.poll() is None:
                os.killpg(window.pid, signal.SIGKILL)
    settings = folder / "ZARN_Tabwerk.ini"
    if not settings.exists():
        fail("ZARN_Tabwerk.exe wrote no ZARN_Tabwerk.ini beside itself")
    own_folder = windows_path(folder) + "\\"
    expected = ["[Allgemein]", f"DatenQuelle={own_folder}", f"DatenZiel={own_folder}",
                "Dateiformat=xls", "Nachkommastellen=0", "Diagramm=0", "Fortsetzen=1"]
    written = settings.read_bytes().decode("cp1252").split("\r\n")
    if written != expected + [""]:
        fail(f"ZARN_Tabwerk.ini holds {written}, expected {expected}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--linux-convert", required=True)
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--probe", type=pathlib.Path)
    args = parser.parse_args()

    version = programs.run([args.linux_convert, "--version"], SECONDS, text=True,
                           check=True).stdout.split()[-1]
    top = f"ZARN_Tabwerk-{version}-win64"
    window = (args.build / "bin" / "ZARN_Tabwerk.exe").exists()
    if window and args.probe is None:
        fail("the package holds the window: --probe is needed")
    with tempfile.TemporaryDirectory() as work_name:
        work = pathlib.Path(work_name)
        unpacked = work / "Messungen Größe"
        with zipfile.ZipFile(args.build / f"{top}.zip") as archive:
            check_listing(archive, top, window)
            archive.extractall(unpacked)
        folder = unpacked / top
        check_imports(folder)
        check_readme(folder, args.wine, window)
        check_conversions(folder, args.wine, args.linux_convert, work)
        if window:
            check_window(folder, args.wine, args.probe.resolve(), version)
    programs_checked = "beide Programme, das Fenster gestartet und geschlossen" if window \
        else "Umwandler"
    print(f"{top}.zip: {programs_checked}, Beispiele und LIESMICH.txt geprüft")


if __name__ == "__main__":
    main()
