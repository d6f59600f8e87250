#!/usr/bin/env python3
"""The critical path of each dependent chain in the benchmark binary.

Finds, in the compiled benchmark, the inner loop of every `<Op>Chain/<lib>`
benchmark (the loop in which each result feeds the next step) and prints,
for this library and GLM, the cycles one step takes in the steady state on
a CPU model, without timing noise:
- path: the loop-carried dependence, each instruction starting when its
  inputs are ready, with the latencies of llvm-mca's model for the CPU (a
  load that does not wait for the chain starts early; a value kept in memory
  between steps carries its dependence from the store to the load);
- units: what the loop's use of the execution units and the dispatch width
  alone impose (llvm-mca's block reciprocal throughput).
A step takes at least the larger of the two. With --list OP it prints the
instructions on both libraries' paths, with the cycles each adds.

With --loops it prints instead, for the loops over independent items
(`<Op>/geometry_single` and `<Op>/glm`), the cycles per item that the units
and the dispatch width set, and how many items one pass of the loop takes:
the compiler may run several of GLM's items side by side, where this
library's roundings, opaque to it, keep one item per pass.

Steps that call an out-of-line function are marked "call": the callee is not
followed, and the measured chain is the evidence for them.

Usage: tools/chain-latency.py [binary] [--mcpu CPU] [--list OP | --loops]
"""

import argparse
import functools
import re
import subprocess
import sys
import tempfile

LIBRARIES = ("geometry", "glm", "eigen", "cglm")
FUNCTION = re.compile(r"^([0-9a-f]+) <(.*)>:$")
INSTRUCTION = re.compile(r"^\s+([0-9a-f]+):\t(\S+)\s*(.*)$")
CHAIN = re.compile(r"\b(\w+)Chain_(" + "|".join(LIBRARIES) + r")\b")


def functions(binary):
    """Yields (name, [(address, mnemonic, operands)]) for every function."""
    listing = subprocess.run(
        ["objdump", "-d", "-C", "--no-show-raw-insn", binary],
        check=True, capture_output=True, text=True).stdout
    name, body = None, []
    for line in listing.splitlines():
        match = FUNCTION.match(line)
        if match:
            if name is not None:
                yield name, body
            name, body = match.group(2), []
            continue
        match = INSTRUCTION.match(line)
        if match and name is not None:
            body.append((int(match.group(1), 16), match.group(2),
                         match.group(3)))
    if name is not None:
        yield name, body


def loops_of(body):
    """Every loop as (first, last) indices: a conditional jump backwards and
    its target."""
    found = []
    for index, (address, mnemonic, operands) in enumerate(body):
        if not mnemonic.startswith("j") or mnemonic == "jmp":
            continue
        target = re.match(r"([0-9a-f]+)", operands)
        if not target or int(target.group(1), 16) >= address:
            continue
        start = next((i for i, item in enumerate(body)
                      if item[0] == int(target.group(1), 16)), None)
        if start is not None:
            found.append((start, index))
    return found


def step_loop(body):
    """The instructions of the chain's step loop: an innermost loop whose
    enclosing loop adds no call around it (the benchmark's state loop, which
    only counts), as opposed to the loops that fill the inputs."""
    def calls(first, last):
        return any(item[1].startswith("call") for item in body[first:last + 1])

    def within(inner, outer):
        return inner != outer and outer[0] <= inner[0] and inner[1] <= outer[1]

    loops = loops_of(body)
    innermost = [inner for inner in loops
                 if not any(within(other, inner) for other in loops)]
    chosen = [inner for inner in innermost
              if any(within(inner, outer) and
                     not calls(outer[0], inner[0] - 1) and
                     not calls(inner[1] + 1, outer[1]) for outer in loops)]
    if not chosen:
        # The state loop's parts may lie apart; then the step is the largest
        # innermost loop without calls (the fills are small copies).
        chosen = [inner for inner in innermost if not calls(*inner)]
    if not chosen:
        return None
    first, last = max(chosen, key=lambda loop: loop[1] - loop[0])
    return body[first:last + 1]


def assembly(loop):
    """The loop as llvm-mca input: branches dropped (llvm-mca ignores the
    program counter), objdump's symbol comments removed."""
    lines = []
    for _, mnemonic, operands in loop:
        if mnemonic.startswith(("j", "nop", "ret")):
            continue
        operands = re.sub(r"\s*#.*$", "", operands)
        operands = re.sub(r"\s*<.*>$", "", operands)
        lines.append(f"\t{mnemonic}\t{operands}".rstrip())
    return "\n".join(lines) + "\n"


@functools.lru_cache(maxsize=None)
def mca(text, mcpu):
    """llvm-mca's report on one pass of the instructions, with its
    instruction table."""
    with tempfile.NamedTemporaryFile("w", suffix=".s") as source:
        source.write(text)
        source.flush()
        return subprocess.run(
            ["llvm-mca", f"-mcpu={mcpu}", "-iterations=1", "-instruction-info",
             "-resource-pressure=0", source.name],
            check=True, capture_output=True, text=True).stdout


def mca_latencies(text, mcpu):
    """The latency column of llvm-mca's instruction table, one per line."""
    report = mca(text, mcpu)
    table = report[report.index("Instructions:\n") + len("Instructions:\n"):]
    return [int(line.split()[1]) for line in table.splitlines()
            if line.strip()][:len(text.splitlines())]


def latencies(text, mcpu):
    """Each instruction's latency on the CPU model, from llvm-mca: from its
    memory operand (the whole latency, load included) and from its registers
    (the same instruction with the memory operand in a register: a load that
    does not wait for the chain starts early)."""
    registers = []
    for line in text.splitlines():
        fields = line.split(None, 1)
        parts = split_operands(fields[1]) if len(fields) > 1 else []
        vector = any(re.fullmatch(r"%[xyz]mm\d+", part) for part in parts)
        if vector and len(parts) >= 2 and "(" in parts[0]:
            parts[0] = "%xmm15"
            line = f"\t{fields[0]}\t{', '.join(parts)}"
        registers.append(line)
    return (mca_latencies(text, mcpu),
            mca_latencies("\n".join(registers) + "\n", mcpu))


def throughput(text, mcpu):
    """The cycles per step that the loop's use of the execution units and
    the dispatch width alone impose (llvm-mca's block reciprocal
    throughput), whatever the dependences."""
    report = mca(text, mcpu)
    return float(re.search(r"Block RThroughput:\s+([\d.]+)", report).group(1))


GPR = {}
for names in ([
        ("rax", "eax", "ax", "al"), ("rbx", "ebx", "bx", "bl"),
        ("rcx", "ecx", "cx", "cl"), ("rdx", "edx", "dx", "dl"),
        ("rsi", "esi", "si", "sil"), ("rdi", "edi", "di", "dil"),
        ("rbp", "ebp", "bp", "bpl"), ("rsp", "esp", "sp", "spl")]):
    for name in names:
        GPR[name] = names[0]
for number in range(8, 16):
    for suffix in ("", "d", "w", "b"):
        GPR[f"r{number}{suffix}"] = f"r{number}"


def register(name):
    """The register an operand names (all widths of one register as one),
    or None."""
    name = name.lstrip("%")
    vector = re.fullmatch(r"[xyz]mm(\d+)", name)
    if vector:
        return "v" + vector.group(1)
    return GPR.get(name)


def split_operands(operands):
    """AT&T operands, split at the commas outside parentheses."""
    parts, depth, current = [], 0, ""
    for char in operands:
        if char == "(":
            depth += 1
        elif char == ")":
            depth -= 1
        if char == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += char
    if current.strip():
        parts.append(current.strip())
    return parts


# Two-operand forms that write their whole destination without reading it
# (the scalar conversions, square roots and moves between registers keep the
# destination's upper lanes, and so read it).
WRITE_ONLY = re.compile(
    r"^(v?mov(aps|apd|ups|upd|dqa|dqu|q|d)|lea|v?cvt\w*2(si|dq)|"
    r"v?cvt(ps2pd|pd2ps|dq2ps|dq2pd)|v?(sqrt|rsqrt|rcp)p[sd]|"
    r"v?pshuf(d|lw|hw)|v?broadcast\w*|v?pmovzx\w*|mov[lqwb]?|movabs)$")
# Operations whose destination is also an input (accumulating forms).
ACCUMULATES = re.compile(r"^vfn?m(add|sub)")


def dataflow(loop_text):
    """For each instruction: (registers and memory read, and written)."""
    effects = []
    for line in loop_text.splitlines():
        fields = line.split(None, 1)
        mnemonic, operands = fields[0], fields[1] if len(fields) > 1 else ""
        parts = split_operands(operands)
        reads, writes = set(), set()
        for index, part in enumerate(parts):
            memory = "(" in part
            if memory:
                for name in re.findall(r"%(\w+)", part):
                    if register(name):
                        reads.add(register(name))
            is_destination = index == len(parts) - 1 and len(parts) > 1
            if is_destination:
                if memory:
                    writes.add("m:" + part)
                elif register(part):
                    target = register(part)
                    writes.add(target)
                    vex = mnemonic.startswith("v") and len(parts) >= 3
                    movss_load = (re.match(r"^v?movs[sd]$", mnemonic) and
                                  "(" in parts[0])
                    if not movss_load and (
                            ACCUMULATES.match(mnemonic) or
                            (not vex and not WRITE_ONLY.match(mnemonic))):
                        reads.add(target)
            else:
                if memory and mnemonic != "lea":
                    reads.add("m:" + part)
                elif register(part):
                    reads.add(register(part))
        if (len(parts) == 2 and parts[0] == parts[1] and
                re.match(r"^v?(p?xor|xorp[sd]|pcmpeq\w)", mnemonic)):
            reads.discard(register(parts[0]))  # zeroing: depends on nothing
        if mnemonic.startswith(("push", "pop")):
            reads.add("rsp")
            writes.add("rsp")
        effects.append((reads, writes))
    return effects


def critical_cycle(loop_text, mcpu, steps=12):
    """Runs the loop `steps` times with unlimited execution units, each
    instruction starting when its inputs are ready, and returns the cycles one
    step adds in the steady state and the instructions on the path that sets
    it (one step's worth, in order). A value kept in memory between steps
    (a spill) carries its dependence from the store to the next load."""
    latency, register_latency = latencies(loop_text, mcpu)
    effects = dataflow(loop_text)
    lines = loop_text.splitlines()
    ready, origin = {}, {}
    finish, cause = [], []
    for step in range(steps):
        for index, (reads, writes) in enumerate(effects):
            done, parent = latency[index], None
            for name in reads:
                if name not in ready:
                    continue
                cost = (latency[index] if name.startswith("m:") else
                        register_latency[index])
                if ready[name] + cost > done:
                    done, parent = ready[name] + cost, origin[name]
            node = (step, index)
            finish.append(done)
            cause.append(parent)
            for name in writes:
                ready[name], origin[name] = done, node
    per_step = len(effects)
    half, last = steps // 2, steps - 1
    def end_of(step):
        return max(finish[step * per_step:(step + 1) * per_step])
    cycles = (end_of(last) - end_of(half)) / (last - half)
    # Walk back from the latest instruction of the last step for one step's
    # worth of cycles.
    node = max(((last, i) for i in range(per_step)),
               key=lambda n: finish[n[0] * per_step + n[1]])
    path, limit = [], finish[node[0] * per_step + node[1]] - cycles
    while node is not None and finish[node[0] * per_step + node[1]] > limit:
        own = finish[node[0] * per_step + node[1]]
        before = cause[node[0] * per_step + node[1]]
        path.append((own - (0 if before is None else
                            finish[before[0] * per_step + before[1]]),
                     lines[node[1]].strip()))
        node = cause[node[0] * per_step + node[1]]
    return cycles, list(reversed(path))


# The operations inline here, and the bytes of one item of each one's first
# input array, to tell from a loop's pointer increments how many items one
# pass takes. (The out-of-line ones are calls, which are not followed.)
ITEM_BYTES = {
    "M4xM4": 64, "M4xV4": 64, "M3xM3": 36, "M3xV3": 36, "QxQ": 16,
    "Normalize3": 12, "Length3": 12, "Cross": 12, "Dot3": 12,
    "TransformPoints": 12, "Determinant4": 64, "Transpose4": 64}
# This library's one-at-a-time loop: `<Op>/geometry_single`, or
# `<Op>/geometry` for an operation without an array form.
ONE = re.compile(r"namespace\)::(\w+?)_(geometry_single|geometry|glm)\(")


def items_per_pass(loop, op):
    steps = [int(step, 16) for _, mnemonic, operands in loop
             if mnemonic == "add"
             for step in re.findall(r"^\$0x([0-9a-f]+),%r\w+$", operands)]
    return max(1, max(steps, default=0) // ITEM_BYTES[op])


def loops_over_items(binary, mcpu):
    """Prints the units' bound per item of the loops over independent
    items, here and in GLM."""
    found = {}
    for name, body in functions(binary):
        match = ONE.search(name)
        if not match or "[clone .cold]" in name or \
                match.group(1) not in ITEM_BYTES:
            continue
        loop = step_loop(body)
        if loop is not None:
            found[(match.group(1), match.group(2))] = loop
    for op in ITEM_BYTES:
        if (op, "geometry_single") not in found and (op, "geometry") in found:
            found[(op, "geometry_single")] = found[(op, "geometry")]
    print(f"One at a time, over independent items, on llvm-mca's {mcpu}"
          " model: the cycles per item that the units and the dispatch width"
          " set, and the items one pass of the loop takes.")
    print("| op | geometry cycles per item | items per pass | glm cycles per"
          " item | items per pass | geometry / glm |")
    print("|---|---:|---:|---:|---:|---:|")
    for op in ITEM_BYTES:
        cells, bounds = [op], []
        for lib in ("geometry_single", "glm"):
            loop = found.get((op, lib))
            if loop is None:
                cells += ["-", "-"]
                continue
            items = items_per_pass(loop, op)
            bounds.append(throughput(assembly(loop), mcpu) / items)
            cells += [f"{bounds[-1]:.1f}", f"{items}"]
        cells.append(f"{bounds[0] / bounds[1]:.2f}" if len(bounds) == 2
                     else "-")
        print("| " + " | ".join(cells) + " |")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/bench/geometry-bench")
    parser.add_argument("--mcpu", default="znver3")
    parser.add_argument("--list", metavar="OP")
    parser.add_argument("--loops", action="store_true")
    arguments = parser.parse_args()
    if arguments.loops:
        return loops_over_items(arguments.binary, arguments.mcpu)

    loops = {}
    for name, body in functions(arguments.binary):
        if "[clone .cold]" in name:
            continue
        match = CHAIN.search(name)
        loop = step_loop(body) if match else None
        if loop is not None:
            loops[(match.group(1), match.group(2))] = loop

    operations = sorted({op for op, _ in loops},
                        key=lambda op: min(loops[(op, lib)][0][0]
                                           for lib in LIBRARIES
                                           if (op, lib) in loops))
    if arguments.list:
        for lib in ("geometry", "glm"):
            loop = loops.get((arguments.list, lib))
            if loop is None:
                continue
            cycles, path = critical_cycle(assembly(loop), arguments.mcpu)
            print(f"== {arguments.list}Chain/{lib}: {len(loop)} instructions"
                  f" in the step, {cycles:.0f} cycles per step, on the path:")
            for cost, line in path:
                print(f"  {cost:3d}  {line}")
            print()
        return 0

    print(f"Cycles per step of each chain on llvm-mca's {arguments.mcpu}"
          " model: the loop-carried path, the bound the units and the dispatch"
          " width set; the ratio of the paths and of the larger of the two.")
    print("| op | geometry instructions | path | units |"
          " glm instructions | path | units | path / glm | step / glm |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for op in operations:
        cells, steps, paths = [op], {}, {}
        for lib in ("geometry", "glm"):
            loop = loops.get((op, lib))
            if loop is None:
                cells += ["-", "-", "-"]
                continue
            if any(mnemonic.startswith("call") for _, mnemonic, _ in loop):
                cells += [f"{len(loop)}", "call", "call"]
                continue
            text = assembly(loop)
            path = critical_cycle(text, arguments.mcpu)[0]
            simulation = throughput(text, arguments.mcpu)
            steps[lib], paths[lib] = max(path, simulation), path
            cells += [f"{len(loop)}", f"{path:.1f}", f"{simulation:.1f}"]
        for ratio in (paths, steps):
            cells.append("-" if len(ratio) < 2 else
                         f"{ratio['geometry'] / ratio['glm']:.2f}")
        print("| " + " | ".join(cells) + " |")

    return 0


if __name__ == "__main__":
    sys.exit(main())
