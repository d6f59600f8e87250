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
of CPUs this machine is not (geometry/avx2.cpp), for example on the
build's own object of that set, compiled with its flags:

  tools/loop-model.py \\
      build/CMakeFiles/geometry-loops-avx2.dir/geometry/avx2.cpp.o \\
      Matrix4PlaceAvx2
"""
import importlib.util
import pathlib
import re
import subprocess
import sys

DEFAULT_CPUS = ["haswell", "skylake", "icelake-client", "znver2", "znver3"]

# The disassembly, the loops and llvm-mca's simulation are chain-latency.py's
# (loaded without leaving its bytecode in the source tree).
sys.dont_write_bytecode = True
_spec = importlib.util.spec_from_file_location(
    "chain_latency", pathlib.Path(__file__).with_name("chain-latency.py"))
chain = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(chain)


def cycles(loop, cpu):
    try:
        return chain.simulated(chain.assembly(loop), cpu)
    except subprocess.CalledProcessError:  # an instruction llvm-mca refuses
        return float("nan")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    obj, wanted = sys.argv[1], sys.argv[2]
    cpus = sys.argv[3:] or DEFAULT_CPUS
    print("function | loop at | instructions | conversions | "
          + " | ".join(cpus))
    modelled = 0
    for name, body in chain.functions(obj):
        if wanted not in name:
            continue
        for first, last in chain.loops_of(body):
            loop = body[first:last + 1]
            converts = sum(1 for item in loop if re.match(r"v?cvt", item[1]))
            passes = [cycles(loop, c) for c in cpus]
            modelled += sum(1 for p in passes if p == p)  # not NaN
            print(f"{name.split('(')[0]} | {loop[0][0]:#x} | {len(loop)} | "
                  f"{converts} | " + " | ".join(f"{p:.2f}" for p in passes))
    if not modelled:
        sys.exit(f"no loop of {wanted} in {obj} went through llvm-mca")


if __name__ == "__main__":
    main()
