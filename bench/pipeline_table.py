#!/usr/bin/env python3
"""Turns bench_pipeline's JSON output into one table: our time, the anchor's time, the ratio,
MB/s, bytes per cell and whether each goal holds. Usage: pipeline_table.py RESULTS.json"""

import json
import sys

# Our stages in table order: name, label.
STAGES = [
    ("decode_memory", "decode (memory)"),
    ("decode_file", "decode (cached file)"),
    ("build_report", "build report"),
    ("save_xml", "save .xml"),
    ("save_ods", "save .ods"),
    ("save_kml", "save .kml"),
    ("save_gpx", "save .gpx"),
    ("save_csv", "save .csv"),
    ("convert_xml", "log -> .xml"),
    ("convert_ods", "log -> .ods"),
    ("convert_kml", "log -> .kml"),
    ("batch_jobs2", "batch xml,gpx,csv"),
]

# Anchor rows per stage: anchor benchmark, label, and the goal as (least ratio, how it reads) or
# None. The ratio is the anchor's time over ours: above 1 we are that many times faster.
ANCHORS = {
    "decode_memory": [("memcpy_log", "memcpy", None)],
    "save_xml": [("libxml2_xml", "xmlTextWriter", (4.0, ">= 4x")),
                 ("tochars_xml", "to_chars text", (0.6, ">= 60% of its MB/s")),
                 ("memcpy_xml", "memcpy", None)],
    "save_ods": [("xlsxwriter", "libxlsxwriter", (3.0, ">= 3x")),
                 ("xlsxwriter_constmem", "libxlsxwriter c-mem", (3.0, ">= 3x")),
                 ("igzip_ods", "igzip L1 of docs", (1 / 1.5, "<= 1.5x its time")),
                 ("zlib_ods", "zlib L1 of docs", None),
                 ("libdeflate_ods", "libdeflate L1 docs", None),
                 ("memcpy_ods", "memcpy", None)],
    "save_kml": [("memcpy_kml", "memcpy", None)],
    "save_gpx": [("libxml2_gpx", "xmlTextWriter", (4.0, ">= 4x")),
                 ("memcpy_gpx", "memcpy", None)],
    "save_csv": [("memcpy_csv", "memcpy", None)],
    "convert_xml": [("libxml2_xml", "xmlTextWriter", (3.0, ">= 3x")),
                    ("libreoffice_csv", "LibreOffice CSV", (20.0, ">= 20x"))],
    "convert_ods": [("xlsxwriter", "libxlsxwriter", (3.0, ">= 3x")),
                    ("libreoffice_csv", "LibreOffice CSV", (20.0, ">= 20x"))],
    "convert_kml": [("libreoffice_csv", "LibreOffice CSV", (20.0, ">= 20x"))],
    "batch_jobs2": [("batch_jobs1", "one log at a time", (1.6, ">= 1.6x with 2 jobs"))],
}

# Goals on our own figures: stage -> (what, check).
MBPS_GOALS = {"decode_memory": 1000.0, "save_kml": 300.0, "convert_kml": 300.0, "save_gpx": 300.0,
              "save_csv": 300.0}
CELL_GOALS = {"build_report": 64.0}
LINEAR_LIMIT = 11.0
# Floors whose own growth is shown under the linearity rows: where a stage grows faster than
# linear with its floor, the cause is the caches and memory, not the stage's work.
LINEAR_FLOORS = [("memcpy_log", "memcpy of the log"), ("memcpy_ods", "memcpy of the .ods")]


def to_ms(value, unit):
    return value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit]


def load(path):
    with open(path) as f:
        data = json.load(f)
    results = {}
    single = {}
    for run in data["benchmarks"]:
        parts = run["run_name"].split("/")
        key = (parts[0], int(parts[1]))
        entry = {
            "wall": to_ms(run["real_time"], run["time_unit"]),
            "cpu": to_ms(run["cpu_time"], run["time_unit"]),
            "bps": run.get("bytes_per_second", 0.0),
            "bytes": run.get("bytes", 0.0),
            "cells": run.get("cells", 0.0),
            "peak": run.get("peak_B_per_cell"),
            "error": run.get("error_message") if run.get("error_occurred") else None,
            "counters": run,
        }
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                results[key] = entry
        else:
            # Repetitions of 1 (LibreOffice) or a run without aggregates: the last run stands.
            single[key] = entry
    for key, entry in single.items():
        results.setdefault(key, entry)
    return data.get("context", {}), results


def fmt_ms(ms):
    if ms is None:
        return "-"
    if ms >= 100:
        return f"{ms:.0f}"
    if ms >= 10:
        return f"{ms:.1f}"
    if ms >= 1:
        return f"{ms:.2f}"
    return f"{ms:.3f}"


def fmt_ratio(r):
    if r is None:
        return "-"
    return f"{r:.2f}x" if r < 100 else f"{r:.0f}x"


def main():
    context, results = load(sys.argv[1])
    sizes = sorted({size for (_, size) in results})
    header = ["stage", "records", "ours ms", "ours CPU", "anchor", "anchor ms", "anchor CPU", "ratio", "MB/s", "B/cell",
              "goal"]
    rows = []
    verdicts = []

    def verdict(ok, text):
        verdicts.append((ok, text))
        return ("yes" if ok else "NO") + " " + text

    for size in sizes:
        for stage, label in STAGES:
            ours = results.get((stage, size))
            if ours is None:
                continue
            if ours["error"]:
                rows.append([label, f"{size:,}", "error", "", ours["error"][:60], "", "", "", "", "", ""])
                continue
            mbps = ours["bps"] / 1e6 if ours["bps"] else None
            peak = ours["peak"]
            goals = []
            if stage in MBPS_GOALS and mbps is not None:
                goals.append(verdict(mbps >= MBPS_GOALS[stage], f">= {MBPS_GOALS[stage]:.0f} MB/s"))
            if stage in CELL_GOALS and peak is not None:
                goals.append(verdict(peak <= CELL_GOALS[stage], f"<= {CELL_GOALS[stage]:.0f} B/cell"))
            rows.append([label, f"{size:,}", fmt_ms(ours["wall"]), fmt_ms(ours["cpu"]), "", "", "", "",
                         f"{mbps:.0f}" if mbps else "-", f"{peak:.1f}" if peak is not None else "-",
                         "; ".join(goals)])
            for anchor, anchor_label, goal in ANCHORS.get(stage, []):
                theirs = results.get((anchor, size))
                if theirs is None:
                    continue
                if theirs["error"]:
                    rows.append(["", "", "", "", anchor_label, "error: " + theirs["error"][:50], "", "", "", "", ""])
                    continue
                ratio = theirs["wall"] / ours["wall"] if ours["wall"] > 0 else None
                text = ""
                if goal is not None and ratio is not None:
                    text = verdict(ratio >= goal[0], goal[1])
                tmbps = theirs["bps"] / 1e6 if theirs["bps"] else None
                tpeak = theirs["peak"]
                # A child process's CPU time is its own counter (the process CPU time leaves it out).
                child = theirs["counters"].get("child_cpu_s")
                tcpu = child * 1000 if child is not None else theirs["cpu"]
                rows.append(["", "", "", "", anchor_label, fmt_ms(theirs["wall"]), fmt_ms(tcpu), fmt_ratio(ratio),
                             f"{tmbps:.0f}" if tmbps else "-", f"{tpeak:.1f}" if tpeak is not None else "-", text])
        rows.append(None)

    # Linearity: the largest size against the one below it.
    if len(sizes) >= 2:
        big, small = sizes[-1], sizes[-2]
        for stage, label in STAGES:
            a = results.get((stage, small))
            b = results.get((stage, big))
            if not a or not b or a["error"] or b["error"] or a["cpu"] <= 0:
                continue
            # CPU time: the sizes run minutes apart, and on a shared machine the wall clock of a
            # run also holds whatever else ran then.
            growth = b["cpu"] / a["cpu"]
            limit = LINEAR_LIMIT * big / small / 10
            rows.append([label, f"{big:,}/{small:,}", fmt_ms(b["wall"]), fmt_ms(b["cpu"]), "same stage",
                         fmt_ms(a["wall"]), fmt_ms(a["cpu"]), f"{growth:.2f}x", "", "",
                         verdict(growth <= limit, f"linear: <= {limit:g}x")])
        for floor, label in LINEAR_FLOORS:
            a = results.get((floor, small))
            b = results.get((floor, big))
            if not a or not b or a["error"] or b["error"] or a["cpu"] <= 0:
                continue
            rows.append([label, f"{big:,}/{small:,}", fmt_ms(b["wall"]), fmt_ms(b["cpu"]), "same floor",
                         fmt_ms(a["wall"]), fmt_ms(a["cpu"]), f"{b['cpu'] / a['cpu']:.2f}x", "", "", "floor, no goal"])

    widths = [len(h) for h in header]
    for row in rows:
        if row:
            widths = [max(w, len(str(c))) for w, c in zip(widths, row)]
    line = "  ".join("-" * w for w in widths)
    print()
    print(f"Pipeline table ({context.get('num_cpus', '?')} CPUs, load average at start "
          f"{', '.join(f'{x:.2f}' for x in context.get('load_avg', [])) or '?'}; medians; "
          f"ratio = anchor time / our time, wall clock; linearity on CPU time)")
    print("  ".join(h.ljust(w) for h, w in zip(header, widths)))
    print(line)
    for row in rows:
        if row is None:
            print(line)
            continue
        print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())
    met = sum(1 for ok, _ in verdicts if ok)
    print(f"\nGoals met: {met} of {len(verdicts)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
