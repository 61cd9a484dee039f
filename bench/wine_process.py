#!/usr/bin/env python3
"""Whole-process benchmarks of the Windows build under Wine, each against a minimal Win32
program of ours started the same way (cmake/wine-run, in the build's Wine prefix) and in turn.

  startup           Vantrel.exe from its start to its welcome page painted, against
                    bench_MinimalDialog.exe showing its one dialog, both timed from outside by
                    bench_FirstPaint.exe, which starts the program, watches for its dialog to
                    be shown with nothing left to paint, and ends it. Nothing of the
                    measurement runs inside the programs.
  startup-scripted  the same start-up as whole runs: Vantrel.exe started, driven by a script
                    to its painted page and closed, against the minimal dialog ending on its
                    own after its first paint. The wizard's figure carries the script's own
                    cost (its threads and polls) and the close.
  pacing            Vantrel.exe removing 200 rows' worth of items with its real pauses, beyond its
                    own start-up and close, against bench_PacedRows.exe, whose worker thread inserts
                    200 rows into a list view by sent messages with a 100 ms pause before each,
                    beyond the minimal dialog's start-up and close.

Vantrel.exe is looked for in BUILD/bin; without it only the yardsticks are measured.
Run inside a display (make bench-windows uses xvfb-run).

Usage: bench/wine_process.py BUILD-FOLDER [startup|startup-scripted|pacing ...]
Every figure is the median of a few runs; BENCH_RUNS changes how many.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from wizard_scripts import RUN_SCRIPT, START_SCRIPT

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "windows"))
WINE_RUN = os.path.join(ROOT, "cmake", "wine-run")
PROGRAMS = os.path.join(BUILD, "bench-programs")
VANTREL = os.path.join(BUILD, "bin", "Vantrel.exe")
DRIVE_C = os.path.join(BUILD, "wineprefix", "drive_c")
RUNS = int(os.environ.get("BENCH_RUNS", "3"))

KIT = "C:\\BenchKit"
INSTALL = "C:\\Program Files\\Bench Works\\Bench"


def host(windows_path):
    assert windows_path[:3].upper() == "C:\\"
    return os.path.join(DRIVE_C, *windows_path[3:].split("\\"))


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def timed(program, env=None):
    start = time.perf_counter()
    subprocess.run([WINE_RUN, program], env=env or dict(os.environ), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def first_paint(*command):
    """Seconds from the program's start to its dialog painted, as bench_FirstPaint.exe
    sees it. Its output goes to a file: a pipe would make Wine give the observer a console
    host of its own, which starts beside the program it times."""
    observer = os.path.join(PROGRAMS, "bench_FirstPaint.exe")
    with tempfile.TemporaryFile(mode="w+") as out:
        subprocess.run([WINE_RUN, observer, *command], stdout=out, stderr=subprocess.DEVNULL, check=True)
        out.seek(0)
        words = out.read().split()
    if len(words) != 2 or words[0] != "first-paint-ms":
        raise SystemExit(f"startup: bench_FirstPaint.exe printed {' '.join(words)!r}")
    return float(words[1]) / 1000


class Kit:
    """Vantrel.exe and a manifest in a folder of the prefix's drive C:, with 199 files to
    remove (the files and the one existing level above the install folder's parent give
    200 rows, as in the Linux pacing benchmark)."""

    def __init__(self):
        self.kit = host(KIT)
        shutil.rmtree(self.kit, ignore_errors=True)
        os.makedirs(self.kit)
        shutil.copy(VANTREL, self.kit)
        self.program = os.path.join(self.kit, "Vantrel.exe")
        self.script = os.path.join(self.kit, "script.txt")
        self.refill()

    def refill(self):
        folder = f"{INSTALL}\\dir0000"
        os.makedirs(host(folder), exist_ok=True)
        lines = ["Bench", "C:\\Bench", "1.0", "Bench Works", "%ProductName% - Uninstall", "", "[files]"]
        for i in range(199):
            path = f"{folder}\\file{i:06d}.dat"
            with open(host(path), "wb") as out:
                out.write(b"x" * 64)
            lines.append(path)
        lines += ["[/files]", "[shrt]", "[/shrt]", "[regst]", "[/regst]", "Bench"]
        with open(os.path.join(self.kit, "Uninstallerpathtn.ini"), "w", newline="\r\n") as out:
            out.write("\n".join(lines) + "\n")

    def run(self, script):
        with open(self.script, "w") as out:
            out.write(script)
        return timed(self.program, dict(os.environ, VANTREL_AUTOMATION=wine_path(self.script)))

    def left_behind(self):
        folder = host(f"{INSTALL}\\dir0000")
        return len(os.listdir(folder)) if os.path.isdir(folder) else 0

    def close(self):
        shutil.rmtree(self.kit, ignore_errors=True)
        shutil.rmtree(host(INSTALL), ignore_errors=True)


def startup():
    minimal = wine_path(os.path.join(PROGRAMS, "bench_MinimalDialog.exe"))
    wizard_program = KIT + "\\Vantrel.exe"
    kit = Kit() if os.path.exists(VANTREL) else None
    try:
        first_paint(minimal, "--stay-open")  # the first starts warm the caches
        if kit:
            first_paint(wizard_program)
        wizard, baseline = [], []
        for _ in range(max(RUNS, 11)):
            baseline.append(first_paint(minimal, "--stay-open"))
            if kit:
                wizard.append(first_paint(wizard_program))
    finally:
        if kit:
            kit.close()
    report("startup", "to first paint, timed from outside", wizard, baseline)


def startup_scripted():
    minimal = os.path.join(PROGRAMS, "bench_MinimalDialog.exe")
    kit = Kit() if os.path.exists(VANTREL) else None
    try:
        timed(minimal)  # the first starts warm the caches
        if kit:
            kit.run(START_SCRIPT)
        wizard, baseline = [], []
        for _ in range(max(RUNS, 11)):
            baseline.append(timed(minimal))
            if kit:
                wizard.append(kit.run(START_SCRIPT))
    finally:
        if kit:
            kit.close()
    report("startup-scripted", "whole runs, the wizard's closed by a script", wizard, baseline)


def report(name, what, wizard, baseline):
    baseline = statistics.median(baseline)
    if not wizard:
        print(f"{name}: minimal Win32 dialog {baseline * 1000:.0f} ms; no {VANTREL} to compare")
        return
    wizard = statistics.median(wizard)
    print(f"{name} ({what}): wizard {wizard * 1000:.0f} ms, minimal Win32 dialog {baseline * 1000:.0f} ms, "
          f"ratio {wizard / baseline:.2f} (budget 1.50)")


def pacing():
    minimal = os.path.join(PROGRAMS, "bench_MinimalDialog.exe")
    paced = os.path.join(PROGRAMS, "bench_PacedRows.exe")
    kit = Kit() if os.path.exists(VANTREL) else None
    yardstick, wizard = [], []
    try:
        for _ in range(RUNS):
            yardstick.append(timed(paced) - timed(minimal))
            if kit:
                kit.refill()
                run = kit.run(RUN_SCRIPT)
                if kit.left_behind():
                    raise SystemExit(f"pacing: the wizard left {kit.left_behind()} files behind")
                wizard.append(run - kit.run(START_SCRIPT))
    finally:
        if kit:
            kit.close()
    yardstick = statistics.median(yardstick)
    print(f"pacing: minimal Win32 program {yardstick:.2f} s beyond start-up and close "
          f"(200 x 100 ms = 20.00 s, ratio {yardstick / 20:.3f})")
    if wizard:
        run = statistics.median(wizard)
        print(f"pacing: wizard {run:.2f} s beyond start-up and close, ratio to the minimal program "
              f"{run / yardstick:.3f} (budget 1.05)")
    else:
        print(f"pacing: no {VANTREL} to compare")


def stop_wine_server():
    """A server left from another display would serve this run's programs; one is started
    afresh inside this run's display, and ended after it."""
    env = dict(os.environ, WINEPREFIX=os.path.join(BUILD, "wineprefix"))
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL)


BENCHMARKS = {"startup": startup, "startup-scripted": startup_scripted, "pacing": pacing}
stop_wine_server()
try:
    for name in sys.argv[2:] or list(BENCHMARKS):
        BENCHMARKS[name]()
finally:
    stop_wine_server()
