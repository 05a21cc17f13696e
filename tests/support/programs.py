"""The programs that the script tests start (the converter, LibreOffice,
unzip, poppler's tools), each under a time limit shorter than ctest's for
its test: a program that hangs ends the script with the command and the
limit, and ctest reports that instead of killing a test that says nothing.

The scripts import this module from tests/support by path.
"""
import os
import shlex
import shutil
import signal
import subprocess
import sys


def run(command, seconds, text=False, errors=None, env=None, check=False, cwd=None):
    """Runs `command` with its output captured, as subprocess.run does, in
    a session of its own. Past `seconds` the session is killed, the
    program and whatever it started (soffice starts soffice.bin), and the
    script exits naming the command."""
    with subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=text, errors=errors, env=env,
                          cwd=cwd, start_new_session=True) as process:
        try:
            stdout, stderr = process.communicate(timeout=seconds)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            sys.exit(f"{os.path.basename(command[0])} did not finish within {seconds} s: "
                     f"{shlex.join(map(str, command))}")
    if check and process.returncode != 0:
        raise subprocess.CalledProcessError(process.returncode, command, stdout, stderr)
    return subprocess.CompletedProcess(command, process.returncode, stdout, stderr)


def libreoffice_convert(paths, target, outdir, profile, seconds):
    """Converts the files `paths` with LibreOffice headless into `outdir`
    (soffice --convert-to `target`), in one run with the profile folder
    `profile`; returns an error text or None. Without files LibreOffice is
    not started: soffice on no file would run until killed."""
    if not paths:
        return None
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        return "LibreOffice (soffice) is not installed"
    command = [soffice, f"-env:UserInstallation={profile.resolve().as_uri()}", "--headless",
               "--norestore", "--convert-to", target, "--outdir", str(outdir),
               *map(str, paths)]
    result = run(command, seconds, text=True)
    if result.returncode != 0:
        return f"soffice failed ({result.returncode}): {result.stderr}"
    return None
