#!/usr/bin/env python3
"""Runs geometry-bench and prints, per operation, the median time per item of
each library (this library over whole arrays where it has an array form, and
one item at a time) and the ratios to GLM and Eigen, as a Markdown table.

The machine's speed drifts, and on shared machines it changes in steps that
last seconds. So the libraries of one operation are measured together, one
right after the other, in rounds; a ratio is the median over the rounds of the
ratio measured within each round, never a ratio of times taken at different
moments.

Usage: tools/bench-report.py [path/to/geometry-bench] [rounds]
"""
import json
import os
import statistics
import subprocess
import sys

bench = sys.argv[1] if len(sys.argv) > 1 else "build/bench/geometry-bench"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
if not os.access(bench, os.X_OK):
    sys.exit(f"{bench} not found: build the project first (with GLM, Eigen and Google Benchmark installed)")


def run(benchmark_filter):
    """Nanoseconds per item of each benchmark the filter selects, and the
    benchmark's context."""
    raw = subprocess.run(
        [bench, f"--benchmark_filter={benchmark_filter}",
         "--benchmark_min_time=0.1", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    report = json.loads(raw)
    # Each iteration processes 1024 items.
    return ({b["run_name"]: b["cpu_time"] / 1024.0 for b in report["benchmarks"]},
            report["context"])


order = ["M4xM4", "M4xV4", "M3xM3", "M3xV3", "QxQ", "QuatToMatrix",
         "QuatRotate", "Slerp", "Normalize3", "Length3", "Cross", "Dot3",
         "Perspective", "Orthonormalize3", "Transpose4", "Inverse4",
         "Inverse3", "Determinant4", "LookAt", "QuatFromAxisAngle",
         "TransformPoints"]
libraries = ("geometry", "geometry_single", "glm", "eigen")
ratios_of = (("geometry", "glm"), ("geometry_single", "glm"),
             ("geometry", "eigen"))

times = {op: {lib: [] for lib in libraries} for op in order}
ratios = {op: {pair: [] for pair in ratios_of} for op in order}
context = None
for _ in range(rounds):
    for op in order:
        measured, context = run(f"^{op}/")
        t = {run_name.split("/")[1]: ns for run_name, ns in measured.items()}
        for lib, ns in t.items():
            times[op][lib].append(ns)
        for num, den in ratios_of:
            if num in t and den in t:
                ratios[op][(num, den)].append(t[num] / t[den])

print(f"{context.get('host_name', '')}, {context['num_cpus']} CPUs at "
      f"{context['mhz_per_cpu']} MHz, {context['date']}; "
      f"medians of {rounds} rounds, ns per item")
print()
print("| op | geometry | geometry, one at a time | GLM | Eigen "
      "| geometry/GLM | one at a time/GLM | geometry/Eigen |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
for op in order:
    cells = [f"{statistics.median(times[op][lib]):.2f}" if times[op][lib] else "—"
             for lib in libraries]
    cells += [f"{statistics.median(ratios[op][pair]):.2f}" if ratios[op][pair] else "—"
              for pair in ratios_of]
    print(f"| {op} | " + " | ".join(cells) + " |")
