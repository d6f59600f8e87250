#!/usr/bin/env python3
"""The loops of a compiled kernel through llvm-mca's models of other CPUs.

Usage: tools/loop-model.py OBJECT FUNCTION [CPU...]

Disassembles OBJECT (objdump), finds each loop of every function whose
demangled name contains FUNCTION (the instructions from a backward
conditional branch's target to the branch), and prints for each loop its
number of instructions and of conversions, and the cycles a pass that
llvm-mca simulates over 200 passes on each CPU model (by default Haswell,
Skylake, Ice Lake, Zen 2 and Zen 3). Divide by the items a pass handles for
cycles an item. It is how the AVX2 kernels are weighed against the ports
of CPUs this machine is not (geometry/avx2.cpp), for example:

  g++ -O3 -DNDEBUG -DGEOMETRY_BUILDING -DGEOMETRY_CPU_DISPATCH \\
      -DGEOMETRY_LOOPS_AVX2 -mavx2 -mfma -ffp-contract=off -std=c++20 \\
      -I. -c geometry/avx2.cpp -o /tmp/avx2.o
  tools/loop-model.py /tmp/avx2.o Matrix4PlaceAvx2
"""
import re
import subprocess
import sys
import tempfile

DEFAULT_CPUS = ["haswell", "skylake", "icelake-client", "znver2", "znver3"]


def functions(obj):
    out = subprocess.run(["objdump", "-d", "--no-show-raw-insn", "-C", obj],
                         capture_output=True, text=True, check=True).stdout
    found, name = {}, None
    for line in out.splitlines():
        head = re.match(r"^([0-9a-f]+) <(.*)>:$", line)
        if head:
            name = head.group(2)
            found[name] = []
            continue
        body = re.match(r"^\s+([0-9a-f]+):\s+(.*)$", line)
        if body and name:
            found[name].append((int(body.group(1), 16), body.group(2)))
    return found


def loops(instructions):
    for address, text in instructions:
        branch = re.match(r"^(j\w+)\s+([0-9a-f]+)", text)
        if branch and branch.group(1) != "jmp":
            target = int(branch.group(2), 16)
            if target < address:
                yield target, [t for a, t in instructions
                               if target <= a <= address]


def cycles(body, cpu):
    # The loop's instructions without its branches and symbol names.
    text = "\n".join(re.sub(r"<.*>", "", t) for t in body
                     if not t.startswith("j"))
    with tempfile.NamedTemporaryFile("w", suffix=".s") as f:
        f.write(text + "\n")
        f.flush()
        run = subprocess.run(
            ["llvm-mca", f"-mcpu={cpu}", "-iterations=200", f.name],
            capture_output=True, text=True)
    total = re.search(r"Total Cycles:\s+(\d+)", run.stdout)
    return int(total.group(1)) / 200 if total else float("nan")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    obj, wanted = sys.argv[1], sys.argv[2]
    cpus = sys.argv[3:] or DEFAULT_CPUS
    print("function | loop at | instructions | conversions | "
          + " | ".join(cpus))
    modelled = 0
    for name, instructions in functions(obj).items():
        if wanted not in name:
            continue
        for start, body in loops(instructions):
            converts = sum(1 for t in body if re.match(r"v?cvt", t))
            passes = [cycles(body, c) for c in cpus]
            modelled += sum(1 for p in passes if p == p)  # not NaN
            print(f"{name.split('(')[0]} | {start:#x} | {len(body)} | "
                  f"{converts} | " + " | ".join(f"{p:.2f}" for p in passes))
    if not modelled:
        sys.exit(f"no loop of {wanted} in {obj} went through llvm-mca")


if __name__ == "__main__":
    main()
