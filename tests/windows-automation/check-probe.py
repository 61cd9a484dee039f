#!/usr/bin/env python3
"""Runs the probe dialog under Wine with an automation script and checks, from outside, what
the script saw and did: the JSON state, the rows followed as they came, the message box
answered, the screenshot decoded back, and the exit status.

Usage: check-probe.py CASE WINE-RUN PROBE.exe WORK-FOLDER
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

CASE, WINE_RUN, PROBE, WORK = sys.argv[1:5]
BACKGROUND = (40, 120, 200)  # the probe's dialog colour


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run(script):
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    script_file = os.path.join(WORK, "script.txt")
    with open(script_file, "w") as out:
        out.write(script.format(work=wine_path(WORK)))
    env = dict(os.environ, VANTREL_AUTOMATION=wine_path(script_file))
    return subprocess.run([WINE_RUN, PROBE], env=env, capture_output=True, text=True, timeout=150)


def decode_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 2, 0), header
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    assert len(raw) == stride * height
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, "only filter None is written"
        rows.append([tuple(line[1 + 3 * x:4 + 3 * x]) for x in range(width)])
    return width, height, rows


failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def drives_the_dialog_as_a_person():
    result = run("""timeout 30
wait-dialog "Automation Probe"
wait-painted
follow-rows 104 {work}\\rows.txt
# The disabled button takes the click and ignores it.
click 102
click 101
wait-rows 104 1
key tab
key shift+tab
key space
wait-rows 104 2
answer no
click 105
wait-text 106 "answer 7"
click 107
wait-rows 104 5
dump {work}\\state.json
screenshot {work}\\page.png
print "done"
key escape
wait-closed
""")
    expect(result.returncode == 0, f"exit status {result.returncode}: {result.stderr}")
    expect(result.stdout.splitlines() == ["done"], f"standard output: {result.stdout!r}")
    expect('message box "Probe": Remove it? -> 7' in result.stderr.splitlines(), f"standard error: {result.stderr!r}")

    with open(os.path.join(WORK, "state.json")) as f:
        state = json.load(f)
    controls = {c["id"]: c for c in state["controls"]}
    expect(state["title"] == "Automation Probe", state["title"])
    expect([c["id"] for c in state["controls"]] == [101, 102, 103, 104, 105, 106, 107, 2], "controls in template order")
    expect(controls[102]["enabled"] is False and controls[101]["enabled"] is True, "enabled flags")
    expect(controls[103]["class"] == "Edit" and controls[103]["text"] == "probe", controls[103])
    expect(controls[104]["columns"] == ["Rows"], controls[104].get("columns"))
    rows = [["row 0"], ["row 1"], ["worker 0"], ["worker 1"], ["worker 2"]]
    expect(controls[104]["rows"] == rows, f"rows {controls[104]['rows']}")
    expect(controls[107]["focused"] and sum(c["focused"] for c in state["controls"]) == 1, "the clicked button has the focus")

    with open(os.path.join(WORK, "rows.txt")) as f:
        followed = f.read().splitlines()
    expect(followed == [f"row 104 {i}: {r[0]}" for i, r in enumerate(rows)], f"followed rows {followed}")

    width, height, pixels = decode_png(os.path.join(WORK, "page.png"))
    expect([width, height] == state["client"], f"screenshot {width}x{height}, client {state['client']}")
    left, top, right, bottom = controls[104]["rect"]
    expect(pixels[2][2] == BACKGROUND and pixels[height - 3][width - 3] == BACKGROUND, "the dialog's colour at its corners")
    inside = pixels[bottom - 4][right - 8]
    expect(inside != BACKGROUND and min(inside) > 200, f"the list view's own background, not the dialog's: {inside}")


def failed_step_ends_the_dialog():
    result = run("""timeout 2
wait-dialog
wait-hidden 101
print "not reached"
""")
    expect(result.returncode == 3, f"exit status {result.returncode}")
    expect("not reached" not in result.stdout, result.stdout)
    expect("line 3: wait-hidden 101: the control did not become hidden in time" in result.stderr, result.stderr)


def unanswered_box_takes_its_default_and_the_system_menu_closes():
    result = run("""timeout 30
wait-dialog
click 105
wait-text 106 "answer 6"
sysmenu 61536
wait-closed
print "closed"
""")
    expect(result.returncode == 0, f"exit status {result.returncode}: {result.stderr}")
    expect(result.stdout.splitlines() == ["closed"], f"standard output: {result.stdout!r}")
    expect('message box "Probe": Remove it? -> 6' in result.stderr.splitlines(), f"standard error: {result.stderr!r}")


{"drives_the_dialog_as_a_person": drives_the_dialog_as_a_person,
 "failed_step_ends_the_dialog": failed_step_ends_the_dialog,
 "unanswered_box_takes_its_default_and_the_system_menu_closes":
     unanswered_box_takes_its_default_and_the_system_menu_closes}[CASE]()
for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
