#!/usr/bin/env python3
"""Runs geometry-bench once with repetitions and prints, per operation, the
median time per item of each library (this library over whole arrays where it
has an array form, and one item at a time) and the ratios to GLM and Eigen, as
a Markdown table. All libraries are measured in the same run, interleaved, so
that the machine's drift cancels in the ratios.

Usage: tools/bench-report.py [path/to/geometry-bench] [repetitions]
"""
import json
import os
import subprocess
import sys

bench = sys.argv[1] if len(sys.argv) > 1 else "build/bench/geometry-bench"
repetitions = sys.argv[2] if len(sys.argv) > 2 else "7"
if not os.access(bench, os.X_OK):
    sys.exit(f"{bench} not found: build the project first (with GLM, Eigen and Google Benchmark installed)")

raw = subprocess.run(
    [bench, f"--benchmark_repetitions={repetitions}",
     "--benchmark_enable_random_interleaving=true",
     "--benchmark_report_aggregates_only=true",
     "--benchmark_min_time=0.2", "--benchmark_format=json"],
    check=True, capture_output=True, text=True).stdout
report = json.loads(raw)

# The order of the report; operations not listed here follow in run order.
order = ["M4xM4", "M4xV4", "M3xM3", "M3xV3", "QxQ", "QuatToMatrix",
         "QuatRotate", "Slerp", "Normalize3", "Length3", "Cross", "Dot3",
         "Perspective", "Orthonormalize3", "Transpose4"]
medians = {}
for b in report["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    op, library = b["run_name"].split("/")
    if op not in medians:
        medians[op] = {}
        if op not in order:
            order.append(op)
    # Nanoseconds per item: each iteration processes 1024 items.
    medians[op][library] = b["cpu_time"] / 1024.0

context = report["context"]
print(f"{context.get('host_name', '')}, {context['num_cpus']} CPUs at "
      f"{context['mhz_per_cpu']} MHz, {context['date']}; "
      f"median of {repetitions} repetitions, ns per item")
print()
print("| op | geometry | geometry, one at a time | GLM | Eigen "
      "| geometry/GLM | one at a time/GLM | geometry/Eigen |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
for op in order:
    m = medians.get(op)
    if not m:
        continue
    g = m.get("geometry")
    cells = [f"{m[lib]:.2f}" if lib in m else "—"
             for lib in ("geometry", "geometry_single", "glm", "eigen")]
    ratios = [f"{m[num] / m[den]:.2f}" if num in m and den in m else "—"
              for num, den in (("geometry", "glm"), ("geometry_single", "glm"),
                               ("geometry", "eigen"))]
    print(f"| {op} | " + " | ".join(cells + ratios) + " |")
