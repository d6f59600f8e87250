#!/usr/bin/env python3
"""Runs geometry-bench (default flags) and, where it was built,
geometry-bench-native (-march=native, GLM's SIMD paths), and prints for each
a Markdown table: per operation, the median time per item of this library over
whole arrays (where it has an array form), one item at a time, and as a
dependent chain; of GLM, Eigen and cglm; and the ratios that matter.

The machine's speed drifts, and on shared machines it changes in steps that
last seconds. So the libraries of one operation are measured together, one
right after the other, in rounds; a ratio is the median over the rounds of the
ratio measured within each round, never a ratio of times taken at different
moments. And every run is held on one CPU (the last this process may use):
on this shared machine one CPU ran some rows at half the other's speed for
minutes, and a report whose runs landed on either showed Normalize3 one at a
time at 1.73 times GLM, against 1.18 when held on one CPU.

Usage: tools/bench-report.py [path/to/geometry-bench] [rounds]
"""
import json
import os
import statistics
import subprocess
import sys

bench = sys.argv[1] if len(sys.argv) > 1 else "build/bench/geometry-bench"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
if not os.access(bench, os.X_OK):
    sys.exit(f"{bench} not found: build the project first (with GLM, Eigen and Google Benchmark installed)")
if hasattr(os, "sched_setaffinity"):
    os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})

order = ["M4xM4", "M4xV4", "M3xM3", "M3xV3", "QxQ", "QuatToMatrix",
         "Rotation4", "QuatTurn", "QuatRotate", "Slerp", "Normalize3",
         "Length3", "Cross", "Dot3", "Perspective", "Orthonormalize3",
         "Transpose4", "Inverse4", "Inverse3", "Determinant4", "LookAt",
         "QuatFromAxisAngle", "SinCos", "TransformPoints"]
peers = ("glm", "eigen", "cglm")


def run(binary, benchmark_filter):
    """Nanoseconds per item of each benchmark the filter selects, and the
    benchmark's context."""
    raw = subprocess.run(
        [binary, f"--benchmark_filter={benchmark_filter}",
         "--benchmark_min_time=0.1", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    report = json.loads(raw)
    # Each iteration processes 1024 items (or 1024 steps of a chain).
    return ({b["run_name"]: b["cpu_time"] / 1024.0 for b in report["benchmarks"]},
            report["context"])


def cells_of(measured):
    """The table's cells of one round: name -> ns per item."""
    t = {}
    for run_name, ns in measured.items():
        op, lib = run_name.split("/")
        t[(op.endswith("Chain"), lib)] = ns
    c = {}
    # An operation with an array form has <Op>/geometry over arrays and
    # <Op>/geometry_single one at a time; without one, <Op>/geometry is one at
    # a time.
    if (False, "geometry_single") in t:
        c["arrays"] = t[(False, "geometry")]
        c["single"] = t[(False, "geometry_single")]
    elif (False, "geometry") in t:
        c["single"] = t[(False, "geometry")]
    if (True, "geometry") in t:
        c["chain"] = t[(True, "geometry")]
    for peer in peers:
        if (False, peer) in t:
            c[peer] = t[(False, peer)]
        if (True, peer) in t:
            c[peer + " chain"] = t[(True, peer)]
    found = [c[p] for p in peers if p in c]
    if "arrays" in c and found:
        c["arrays/fastest"] = c["arrays"] / min(found)
    # Where the benchmark calls the AVX2 or the baseline loops directly
    # (<Op>/geometry_avx2, <Op>/geometry_baseline): the arrays as a CPU
    # without AVX-512, or without AVX2, runs them.
    for loops in ("avx2", "baseline"):
        if (False, "geometry_" + loops) in t:
            c["arrays " + loops] = t[(False, "geometry_" + loops)]
            if found:
                c[loops + "/fastest"] = c["arrays " + loops] / min(found)
    if "single" in c and "glm" in c:
        c["single/GLM"] = c["single"] / c["glm"]
    if "chain" in c and "glm chain" in c:
        c["chain/GLM"] = c["chain"] / c["glm chain"]
    return c


columns = [("arrays", "arrays"), ("arrays, AVX2 loops", "arrays avx2"),
           ("arrays, baseline loops", "arrays baseline"),
           ("one at a time", "single"), ("chain", "chain"), ("GLM", "glm"),
           ("GLM chain", "glm chain"), ("Eigen", "eigen"), ("cglm", "cglm"),
           ("arrays / fastest peer", "arrays/fastest"),
           ("AVX2 loops / fastest peer", "avx2/fastest"),
           ("baseline loops / fastest peer", "baseline/fastest"),
           ("one at a time / GLM", "single/GLM"),
           ("chain / GLM chain", "chain/GLM")]


def report(binary, title):
    values = {op: {} for op in order}
    context = None
    for _ in range(rounds):
        for op in order:
            measured, context = run(binary, f"^{op}(Chain)?/")
            for name, value in cells_of(measured).items():
                values[op].setdefault(name, []).append(value)
    print(f"### {title}")
    print()
    print(f"{context.get('host_name', '')}, {context['num_cpus']} CPUs at "
          f"{context['mhz_per_cpu']} MHz, {context['date']}; "
          f"medians of {rounds} rounds, ns per item (per step in a chain)")
    print()
    print("| op | " + " | ".join(name for name, _ in columns) + " |")
    print("|---|" + "---:|" * len(columns))
    for op in order:
        cells = [f"{statistics.median(values[op][key]):.2f}"
                 if key in values[op] else "—" for _, key in columns]
        print(f"| {op} | " + " | ".join(cells) + " |")
    print()


report(bench, "Default flags")
native = bench + "-native"
if os.access(native, os.X_OK):
    report(native, "-march=native, GLM with GLM_FORCE_INTRINSICS")
