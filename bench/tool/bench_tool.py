#!/usr/bin/env python3
"""torva-tool against its peers, in the same run: alternate runs, medians of wall and CPU time.

  telemetry at 60, 3600, 36000 samples  vs  telemetry_mmap_peer (mmap + printf, the limit),
                                            telemetry_peer (pread + printf) and exiftool -ee
  scan of 15000 recordings + 5000 files vs  bare_walk (getdents64 walk, no output: the limit)
                                            and find TREE -type f | sort
  bytesize 1 (start-up)                 vs  bare_qcore (a bare QCoreApplication) and bare_c
  records of 1 M and 10 M OBD records    the tools given, time and peak resident memory (wait4)

Usage: bench_tool.py [--build DIR] [--reps N] [--tool LABEL=PATH ...] [--only telemetry|scan|startup ...]
Run under `taskset -c 0,1` to see two cores. Output goes to /dev/null, as in `> /dev/null`.
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(argv, shell=False):
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, stdout=null, stderr=subprocess.DEVNULL, shell=shell)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {argv}")
    # A shell pipeline's children are counted in the shell's own usage when it waits for them.
    return wall, usage.ru_utime + usage.ru_stime


def output_digest(argv):
    """SHA-256 of a program's output, read as it comes (the CSV of 10 M records is 0.5 GB)."""
    digest = hashlib.sha256()
    with subprocess.Popen(argv, stdout=subprocess.PIPE) as proc:
        for block in iter(lambda: proc.stdout.read(1 << 20), b""):
            digest.update(block)
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {argv}")
    return digest.hexdigest()


def measure(variants, reps):
    """variants: list of (label, argv, shell). Alternates the order each round."""
    times = {label: ([], []) for label, _, _ in variants}
    for _, argv, shell in variants:  # warm the page cache and the dynamic loader once
        run_once(argv, shell)
    for rep in range(reps):
        order = variants[rep % len(variants):] + variants[:rep % len(variants)]
        for label, argv, shell in order:
            wall, cpu = run_once(argv, shell)
            times[label][0].append(wall)
            times[label][1].append(cpu)
    return {label: (statistics.median(w), statistics.median(c), min(w), max(w)) for label, (w, c) in times.items()}


def report(title, results, peers):
    print(f"\n{title}")
    print(f"  {'program':<28}{'wall ms':>10}{'min-max':>16}{'cpu ms':>10}" + "".join(f"{'/' + p:>24}" for p in peers))
    for label, (wall, cpu, low, high) in results.items():
        ratios = "".join(f"{wall / results[p][0]:>17.2f}x wall" if label != p else f"{'':>24}" for p in peers)
        span = f"{low * 1000:.1f}-{high * 1000:.1f}"
        print(f"  {label:<28}{wall * 1000:>10.1f}{span:>16}{cpu * 1000:>10.1f}{ratios}")


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--build", default=os.path.join(here, "..", "..", "build"))
    parser.add_argument("--reps", type=int, default=15)
    parser.add_argument("--tool", action="append", default=[], help="LABEL=PATH of a torva-tool to measure")
    parser.add_argument("--only", action="append", choices=["telemetry", "scan", "startup", "records"], default=[],
                        help="measure only these rows (repeatable); all by default")
    args = parser.parse_args()
    rows = set(args.only) or {"telemetry", "scan", "startup", "records"}
    build = os.path.abspath(args.build)
    tools = [t.split("=", 1) for t in args.tool] or [["torva-tool", os.path.join(build, "tool", "torva-tool")]]
    fixture = os.path.join(build, "bench", "tool", "tool_bench_fixture")
    peer = os.path.join(build, "bench", "tool", "telemetry_peer")
    mmap_peer = os.path.join(build, "bench", "tool", "telemetry_mmap_peer")
    walk = os.path.join(build, "bench", "tool", "bare_walk")
    bare_c = os.path.join(build, "bench", "tool", "bare_c")
    peak_rss = os.path.join(build, "bench", "tool", "peak_rss")
    bare = os.path.join(build, "bench", "tool", "bare_qcore")
    exiftool = shutil.which("exiftool")

    with tempfile.TemporaryDirectory(prefix="torva-tool-bench-") as work:
        for samples in (60, 3600, 36000) if "telemetry" in rows else ():
            path = os.path.join(work, f"telemetry_{samples}.mp4")
            subprocess.run([fixture, "telemetry", path, str(samples)], check=True)
            ours = subprocess.run([tools[-1][1], "telemetry", path], check=True, capture_output=True).stdout
            for other in (peer, mmap_peer):
                theirs = subprocess.run([other, path], check=True, capture_output=True).stdout
                if ours != theirs:
                    sys.exit(f"{other}'s text differs from torva-tool's at {samples} samples")
            variants = [(label, [tool, "telemetry", path], False) for label, tool in tools]
            variants.append(("mmap + printf", [mmap_peer, path], False))
            variants.append(("pread + printf", [peer, path], False))
            if exiftool:
                variants.append(("exiftool -ee", [exiftool, "-ee", path], False))
            report(f"telemetry, {samples} samples", measure(variants, args.reps),
                   ["mmap + printf", "pread + printf"] + (["exiftool -ee"] if exiftool else []))

        if "scan" in rows:
            tree = os.path.join(work, "card")
            subprocess.run([fixture, "tree", tree], check=True)
            variants = [(label, [tool, "scan", tree], False) for label, tool in tools]
            variants.append(("bare getdents walk", [walk, tree], False))
            variants.append(("find | sort", f"find '{tree}' -type f | sort", True))
            report("scan, 15000 recordings in 150 folders + 5000 files", measure(variants, args.reps),
                   ["bare getdents walk", "find | sort"])

        for records in (1_000_000, 10_000_000) if "records" in rows else ():
            # Zero records after the count: holes on disk, read as data.
            path = os.path.join(work, f"records_{records}.obd")
            with open(path, "wb") as f:
                f.write(records.to_bytes(4, "little") + bytes(8))
                f.truncate(12 + 68 * records)
            outputs = {output_digest([t, "records", path]) for _, t in tools}
            if len(outputs) != 1:
                sys.exit(f"the tools' CSV differs at {records} records")
            # Through peak_rss: this Python's own size would otherwise count as the tool's peak.
            peaks = {label: os.path.join(work, f"peak-{records}-{n}") for n, (label, _) in enumerate(tools)}
            variants = [(label, [peak_rss, peaks[label], tool, "records", path], False) for label, tool in tools]
            report(f"records, {records} OBD records", measure(variants, args.reps), [tools[0][0]])
            for label, peak_file in peaks.items():
                with open(peak_file) as f:
                    kib = [int(line) for line in f]
                print(f"  peak resident memory {label}: {max(kib) / 1024:.1f} MiB (highest of {len(kib)} runs)")
            os.remove(path)

        if "startup" not in rows:
            return
        variants = [(label, [tool, "bytesize", "1"], False) for label, tool in tools]
        variants.append(("bare QCoreApplication", [bare], False))
        variants.append(("bare C process", [bare_c], False))
        results = measure(variants, args.reps * 3)
        report("start-up: bytesize 1", results, ["bare QCoreApplication", "bare C process"])
        for label, (_, cpu, _, _) in results.items():
            print(f"  cpu {label}: {cpu / results['bare QCoreApplication'][1]:.2f}x the bare program")


if __name__ == "__main__":
    main()
