#!/usr/bin/env python3
"""Whole-process benchmarks of the wizard, each against its yardstick.

  removal   10,000 files in 500 folders, 500 shortcuts, 2,000 registry entries, removed by
            Vantrel.exe with VANTREL_TIME_SCALE=0, against `rm`/`rmdir` of the same files and
            folders from a list; peak memory of the wizard process.
  pacing    200 action rows with real pauses, against 200 x 100 ms.
  startup   Vantrel.exe from start to its welcome page shown and closed, against a minimal Qt
            program that shows one dialog and ends once it is painted.
  scale     the run's time with 1,000, 10,000 and 100,000 file entries.
  longline  a manifest of one 10 MB line (the product name): the whole run's time and the
            wizard's peak memory, against the line's own size.

Usage: bench/whole_process.py BUILD-FOLDER [removal|pacing|startup|scale|longline ...]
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

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release")
BIN = os.path.join(BUILD, "bin")
MACHINE_TOOL = os.path.join(BIN, "vantrel-machine")
RUNS = int(os.environ.get("BENCH_RUNS", "3"))

INSTALL = "C:\\Program Files\\Bench Works\\Bench"
DESKTOP = "C:\\Users\\user\\Desktop"
PROGRAMS = "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
GROUP = "Bench"


def host(root, windows_path):
    """Host path of a path on drive C: of the machine in `root` (names as written)."""
    assert windows_path[:3].upper() == "C:\\"
    return os.path.join(root, "drive_c", *windows_path[3:].split("\\"))


class Layout:
    """A product on a fresh machine, and the manifest that names it."""

    def __init__(self, files, folders, shortcuts, registry):
        self.root = tempfile.mkdtemp(prefix="vantrel-bench-")
        subprocess.run([MACHINE_TOOL, "create", self.root], check=True, stdout=subprocess.DEVNULL)
        self.kit = host(self.root, "C:\\Kit")
        os.makedirs(self.kit)
        shutil.copy(os.path.join(BIN, "Vantrel.exe"), self.kit)
        self.paths = []    # host files, for rm
        self.folders = []  # host folders, deepest first, for rmdir
        lines = ["Bench", INSTALL, "1.0", "Bench Works", "%ProductName% - Uninstall", "", "[files]"]
        per_folder = max(1, files // max(1, folders))
        made = 0
        for f in range(folders):
            folder = f"{INSTALL}\\dir{f:04d}"
            os.makedirs(host(self.root, folder))
            count = per_folder if f < folders - 1 else files - made
            for i in range(count):
                path = f"{folder}\\file{made:06d}.dat"
                with open(host(self.root, path), "wb") as out:
                    out.write(b"x" * 64)
                self.paths.append(host(self.root, path))
                lines.append(path)
                made += 1
            lines.append(folder + "\\")
            self.folders.append(host(self.root, folder))
        lines += ["[/files]", "[shrt]"]
        for s in range(shortcuts):
            location, folder = ("Desktop", DESKTOP) if s % 2 == 0 else ("Program Group", f"{PROGRAMS}\\{GROUP}")
            os.makedirs(host(self.root, folder), exist_ok=True)
            path = host(self.root, f"{folder}\\Bench link {s}.lnk")
            open(path, "wb").close()
            self.paths.append(path)
            lines.append(f"{location}|Bench link {s}")
        lines += ["[/shrt]", "[regst]"]
        reg = ["REGEDIT4", ""]
        for r in range(registry):
            key = f"Software\\Bench Works\\Bench\\Key{r:05d}"
            reg += [f"[HKEY_CURRENT_USER\\{key}]", '"Value"="data"', ""]
            # Half the entries name a value, half a whole key.
            lines.append(f"HKEY_CURRENT_USER|{key}|Value|" if r % 2 == 0 else f"HKEY_CURRENT_USER|{key}||")
        lines += ["[/regst]", GROUP]
        if registry:
            reg_file = os.path.join(self.root, "bench.reg")
            with open(reg_file, "w", newline="\r\n") as out:
                out.write("\n".join(reg) + "\n")
            subprocess.run([MACHINE_TOOL, "--machine", self.root, "reg", "import", reg_file], check=True)
        with open(os.path.join(self.kit, "Uninstallerpathtn.ini"), "w", newline="\r\n") as out:
            out.write("\n".join(lines) + "\n")
        self.script = os.path.join(self.root, "script.txt")

    def run_wizard(self, script, time_scale):
        """Runs the wizard; returns (seconds, peak resident kilobytes)."""
        with open(self.script, "w") as out:
            out.write(script)
        env = dict(os.environ, VANTREL_MACHINE=self.root, VANTREL_AUTOMATION=self.script,
                   VANTREL_TIME_SCALE=str(time_scale), QT_QPA_PLATFORM="offscreen", VANTREL_OPENER="none")
        env.pop("VANTREL_TRACE", None)
        stats = os.path.join(self.root, "time.txt")
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", stats, os.path.join(self.kit, "Vantrel.exe")],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        with open(stats) as result:
            peak_kb = int(result.read().split()[-1])
        return seconds, peak_kb

    def remove_by_list(self):
        """The physical limit: rm of the files from a list, then rmdir of the folders."""
        listing = os.path.join(self.root, "list.txt")
        with open(listing, "wb") as out:
            out.write(b"\0".join(p.encode() for p in self.paths + self.folders) + b"\0")
        start = time.perf_counter()
        subprocess.run(f"xargs -0 -a '{listing}' rm -f -d", shell=True, check=True)
        return time.perf_counter() - start

    def left_behind(self):
        return sum(os.path.exists(p) for p in self.paths + self.folders)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def median_of(make, measure):
    results = []
    for _ in range(RUNS):
        layout = make()
        try:
            results.append(measure(layout))
        finally:
            layout.close()
    return results


def removal():
    make = lambda: Layout(10000, 500, 500, 2000)
    wizard = median_of(make, lambda l: (l.run_wizard(RUN_SCRIPT, 0), l.left_behind()))
    limit = statistics.median(median_of(make, lambda l: l.remove_by_list()))
    seconds = statistics.median(w[0][0] for w in wizard)
    peak_mb = max(w[0][1] for w in wizard) / 1024
    print(f"removal: wizard {seconds:.2f} s (left behind: {max(w[1] for w in wizard)}), rm from a list {limit:.2f} s, "
          f"ratio {seconds / limit:.2f} (budget 3.00); peak memory {peak_mb:.1f} MB (budget 80)")


def pacing():
    # 199 files and the one existing level above the install folder's parent ("C:"): 200 rows.
    def measure(layout):
        return layout.run_wizard(RUN_SCRIPT, 1)[0], layout.run_wizard(START_SCRIPT, 1)[0]

    def make():
        layout = Layout(199, 1, 0, 0)
        # The folder itself is not listed, so only the files and the C: level get rows.
        manifest = os.path.join(layout.kit, "Uninstallerpathtn.ini")
        with open(manifest, newline="") as source:
            text = source.read()
        with open(manifest, "w", newline="") as out:
            out.write(text.replace(INSTALL + "\\dir0000\\\r\n", "").replace(INSTALL, "C:\\Bench", 1))
        return layout

    runs = median_of(make, measure)
    run = statistics.median(r[0] - r[1] for r in runs)
    print(f"pacing: run {run:.2f} s beyond start-up and close, 200 x 100 ms = 20.00 s, "
          f"ratio {run / 20:.3f} (budget 1.020)")


def startup():
    # Both programs are started the same way and in turn, so that a change in the machine's
    # load falls on both alike.
    minimal = os.path.join(BUILD, "bench-programs", "bench_minimal_dialog")
    layout = Layout(1, 1, 0, 0)
    with open(layout.script, "w") as out:
        out.write(START_SCRIPT)
    wizard_env = dict(os.environ, VANTREL_MACHINE=layout.root, VANTREL_AUTOMATION=layout.script,
                      VANTREL_TIME_SCALE="0", QT_QPA_PLATFORM="offscreen", VANTREL_OPENER="none")
    wizard_env.pop("VANTREL_TRACE", None)
    minimal_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    def timed(command, env):
        start = time.perf_counter()
        subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return time.perf_counter() - start

    wizard_command = [os.path.join(layout.kit, "Vantrel.exe")]
    try:
        timed(wizard_command, wizard_env)  # the first starts warm the caches for both
        timed([minimal], minimal_env)
        wizard, baseline = [], []
        for _ in range(max(RUNS, 11)):
            baseline.append(timed([minimal], minimal_env))
            wizard.append(timed(wizard_command, wizard_env))
    finally:
        layout.close()
    wizard, baseline = statistics.median(wizard), statistics.median(baseline)
    print(f"startup: wizard {wizard * 1000:.0f} ms, minimal Qt dialog {baseline * 1000:.0f} ms, "
          f"ratio {wizard / baseline:.2f} (budget 1.50)")


def scale():
    figures = []
    for entries in (1000, 10000, 100000):
        runs = median_of(lambda: Layout(entries, max(1, entries // 20), 0, 0),
                         lambda l: l.run_wizard(RUN_SCRIPT, 0)[0])
        figures.append((entries, statistics.median(runs)))
    base_entries, base_seconds = figures[0]
    for entries, seconds in figures:
        print(f"scale: {entries:>6} entries {seconds:7.2f} s, {seconds / entries * 1e6:7.1f} us per entry, "
              f"x{seconds / base_seconds:.1f} for x{entries // base_entries} entries")


def longline():
    line_bytes = 10 * 1024 * 1024

    def make():
        layout = Layout(1, 1, 0, 0)
        with open(os.path.join(layout.kit, "Uninstallerpathtn.ini"), "wb") as out:
            out.write(b"a" * line_bytes)
        return layout

    runs = median_of(make, lambda l: l.run_wizard(RUN_SCRIPT, 0))
    normal = median_of(lambda: Layout(1, 1, 0, 0), lambda l: l.run_wizard(RUN_SCRIPT, 0))
    seconds = statistics.median(r[0] for r in runs)
    peak_mb = max(r[1] for r in runs) / 1024
    normal_mb = max(r[1] for r in normal) / 1024
    print(f"longline: one {line_bytes // (1024 * 1024)} MB line, run {seconds:.2f} s, peak memory {peak_mb:.1f} MB "
          f"({normal_mb:.1f} MB for a one-entry manifest), {peak_mb * 1024 * 1024 / line_bytes:.1f} times the line "
          f"(budget 5)")


if __name__ == "__main__":
    chosen = sys.argv[2:] or ["startup", "pacing", "removal", "scale", "longline"]
    for name in chosen:
        globals()[name]()
        sys.stdout.flush()
