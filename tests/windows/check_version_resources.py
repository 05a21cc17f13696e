#!/usr/bin/python3
"""The Windows build's version resources and icon, beside the Linux build.

For each program (tabwerk-convert.exe, ZARN_Tabwerk.exe) and every version fixture (tests/windows/CMakeLists.txt)
the version resource, found in the program file by pefile's reading of its
resource section, must hold what the Linux twin's version block holds (taken
from its ELF section by objcopy): the same fixed file info, string tables and
translation list, both read by the tree reader below. version_probe.exe then
reads each through the system's version functions under Wine, which must give
the same values, and the window's file version lookup must find what the
Linux tests of the same fixtures expect. pefile's own reading of the fixed
file info and of each program's string table, and the icon, close it.

Usage: check_version_resources.py --wine WINE --probe PROBE --program EXE...
         --fixtures DIR --icon ICO --linux-build DIR
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import pefile

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16

# The Linux tests' expectations of the window's lookup
# (tests/platform/test_file_version.cpp), fixture by fixture.
LOOKUP_CASES = {
    "program": None,  # the project's version
    "english_only": "",
    "german_unicode": "",
    "english_then_german": "1.2.1.0",
    "blanks_around_version": "  1.2.1.0 ",
    "empty_version": "",
    "no_file_version": "",
    "without_block": "",
    "other_letter_case": "1.2.1.0",
    "code_page_texts": "1.2.1.0",
}


def dword_aligned(offset):
    return (offset + 3) & ~3


def read_node(data, at):
    """One node of a version tree: (key, value, children), and its end."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = dword_aligned(key_end + 2)
    value_size = value_length * 2 if kind == 1 else value_length
    raw = data[value_at:min(value_at + value_size, end)]
    if kind == 1:
        value = raw.decode("utf-16-le").split("\0")[0]
    else:
        value = bytes(raw)
    children = []
    child = dword_aligned(value_at + len(raw))
    while child < end:
        node, child_end = read_node(data, child)
        children.append(node)
        child = dword_aligned(child_end)
    return (key, value, children), end


def version_facts(block):
    """What a version tree says: the fixed file info's thirteen words, the
    string tables as (name, [(key, text)]), the translation pairs (None
    without a list)."""
    (key, fixed, children), _ = read_node(block, 0)
    assert key == "VS_VERSION_INFO", key
    tables, translations = [], None
    for name, _, grandchildren in children:
        if name == "StringFileInfo":
            tables += [(table, [(k, v) for k, v, _ in entries])
                       for table, _, entries in grandchildren]
        elif name == "VarFileInfo":
            translations = []
            for _, value, _ in grandchildren:
                translations += list(struct.iter_unpack("<HH", value))
    return {"fixed": list(struct.unpack("<13I", fixed)), "tables": tables,
            "translations": translations}


def linux_block(elf):
    """The version block of a Linux program file, or None."""
    with tempfile.TemporaryDirectory() as temp:
        out = os.path.join(temp, "block")
        # Without the section objcopy only warns, and writes no block.
        subprocess.run(["objcopy", "--dump-section", f".tabwerk_version={out}", elf,
                        os.path.join(temp, "copy")], capture_output=True, check=True)
        if not os.path.exists(out):
            return None
        with open(out, "rb") as f:
            return f.read()


def resources(exe):
    pe = pefile.PE(exe, fast_load=True)
    pe.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    return pe


def resource_data(pe, kind):
    """The data of each resource of type `kind`, by id, in the file's order."""
    found = {}
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for entry in directory.entries if directory else []:
        if entry.id != kind:
            continue
        for named in entry.directory.entries:
            for language in named.directory.entries:
                rva, size = language.data.struct.OffsetToData, language.data.struct.Size
                found[named.id] = pe.get_data(rva, size)
    return found


class Probe:
    def __init__(self, wine, probe):
        self.command = [wine, probe]

    def read(self, path, sub_blocks=()):
        # Judged by its output, which ends in "end", not by its exit
        # status: Wine may fail a program that got through at its exit.
        run = subprocess.run(self.command + [path, *sub_blocks], capture_output=True)
        lines = [line.rstrip("\r") for line in run.stdout.decode("utf-8").split("\n") if line]
        if not lines or lines[-1] != "end":
            raise RuntimeError(f"version_probe {path}: {run.stdout!r} {run.stderr!r}")
        result = {"texts": {}}
        for line in lines[:-1]:
            word, _, rest = line.partition(" ")
            if word == "text":
                name, equals, value = rest.partition("=")
                result["texts"][name if equals else rest[:-2]] = value if equals else None
            elif word in ("fixed", "translation"):
                result[word] = None if rest == "-" else [int(w, 16) for w in rest.split()]
            else:
                result[word] = rest
        return result


def main():
    parser = argparse.ArgumentParser()
    for option in ("--wine", "--probe", "--fixtures", "--icon", "--linux-build"):
        parser.add_argument(option, required=True)
    parser.add_argument("--program", required=True, nargs="+")
    args = parser.parse_args()
    probe = Probe(args.wine, args.probe)
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    version = subprocess.run([os.path.join(args.linux_build, "bin", "tabwerk-convert"),
                              "--version"], capture_output=True, check=True,
                             text=True).stdout.split()[-1]
    linux_fixtures = os.path.join(args.linux_build, "tests", "platform", "version_fixtures")
    pairs = [(name, os.path.join(linux_fixtures, name),
              os.path.join(args.fixtures, name + ".exe"), expected)
             for name, expected in LOOKUP_CASES.items()]
    # Every program carries the program's version information, as the Linux
    # window does.
    pairs += [(os.path.basename(program), os.path.join(args.linux_build, "bin", "ZARN_Tabwerk"),
               program, None) for program in args.program]

    for name, elf, exe, lookup in pairs:
        block = linux_block(elf)
        pe = resources(exe)
        versions = resource_data(pe, RT_VERSION)
        check((block is None) == (not versions), f"{name}: Linux block and resource differ")
        if block is None or not versions:
            facts = None
        else:
            facts = version_facts(block)
            check(list(versions) == [1], f"{name}: resources {list(versions)}, not one of id 1")
            resource = version_facts(versions[1])
            check(resource == facts, f"{name}: resource {resource}, Linux block {facts}")
            # pefile's own reading of the fixed file info.
            fixed = pe.VS_FIXEDFILEINFO[0]
            check([fixed.Signature, fixed.StrucVersion, fixed.FileVersionMS, fixed.FileVersionLS,
                   fixed.ProductVersionMS, fixed.ProductVersionLS, fixed.FileFlagsMask,
                   fixed.FileFlags, fixed.FileOS, fixed.FileType, fixed.FileSubtype,
                   fixed.FileDateMS, fixed.FileDateLS] == facts["fixed"],
                  f"{name}: pefile reads another fixed file info")

        sub_blocks = [f"StringFileInfo\\{table}\\{key}"
                      for table, entries in (facts["tables"] if facts else [])
                      for key, _ in entries]
        sub_blocks.append("StringFileInfo\\040704E4\\NotThere")
        read = probe.read(exe, sub_blocks)
        expected_lookup = version if lookup is None else lookup
        check(read["lookup"] == expected_lookup,
              f"{name}: lookup {read['lookup']!r}, expected {expected_lookup!r}")
        if facts is None:
            check(read["size"] == "0" and read["fixed"] is None,
                  f"{name}: version information read from a file without a resource")
            continue
        check(read["fixed"] == facts["fixed"], f"{name}: fixed file info {read['fixed']}")
        pairs_read = read["translation"]
        expected_pairs = [n for pair in facts["translations"] for n in pair] \
            if facts["translations"] is not None else None
        check(pairs_read == expected_pairs, f"{name}: translations {pairs_read}")
        expected_texts = {f"StringFileInfo\\{table}\\{key}": value
                          for table, entries in facts["tables"] for key, value in entries}
        expected_texts["StringFileInfo\\040704E4\\NotThere"] = None
        check(read["texts"] == expected_texts, f"{name}: texts {read['texts']}")

    # Each program's string table as pefile reads it.
    for program in args.program:
        table = resources(program).FileInfo[0][0].StringTable[0]
        check(table.LangID == b"040704E4" and table.entries[b"CompanyName"] == b"ZARN" and
              table.entries[b"FileVersion"] == version.encode(),
              f"{os.path.basename(program)}: pefile reads {table.LangID} {table.entries}")

    # The W functions take any name: a copy under a folder and name outside
    # every ANSI code page.
    with tempfile.TemporaryDirectory() as temp:
        folder = os.path.join(temp, "Prüfung Ω")
        os.mkdir(folder)
        copy = os.path.join(folder, "Zähler ✓.exe")
        shutil.copy(args.program[0], copy)
        read = probe.read(copy)
        check(read["lookup"] == version, f"Unicode path: lookup {read['lookup']!r}")
        # A text file and a missing file have no version information.
        text_file = os.path.join(folder, "messung.csv")
        with open(text_file, "w") as f:
            f.write("Kanal;1\n")
        for path in (text_file, os.path.join(folder, "fehlt.exe")):
            read = probe.read(path)
            check(read["size"] == "0" and read["lookup"] == "", f"{path}: {read}")

    # The icon: one group, its images those of the .ico, in its order.
    with open(args.icon, "rb") as f:
        ico = f.read()
    count = struct.unpack_from("<H", ico, 4)[0]
    ico_entries = [struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i) for i in range(count)]
    for program in args.program:
        name = os.path.basename(program)
        pe = resources(program)
        groups = resource_data(pe, RT_GROUP_ICON)
        images = resource_data(pe, RT_ICON)
        check(len(groups) == 1, f"{name}: {len(groups)} icon groups")
        for group in groups.values():
            check(struct.unpack_from("<HHH", group) == (0, 1, count), f"{name}: icon group header")
            for i, (w, h, colours, _, planes, bits, size, offset) in enumerate(ico_entries):
                entry = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
                check(entry[:7] == (w, h, colours, 0, planes, bits, size),
                      f"{name}: icon entry {i}: {entry}")
                check(images.get(entry[7]) == ico[offset:offset + size],
                      f"{name}: icon image {i} differs")

    for failure in failures:
        print("FEHLER:", failure, flush=True)
    print(f"{len(pairs)} Programme geprüft, {len(failures)} Fehler")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
