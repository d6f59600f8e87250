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
and the dispatch width set, how many items one pass of the loop takes (the
compiler may run several of GLM's items side by side, where this library's
roundings, opaque to it, keep one item per pass), and the cycles per item of
llvm-mca's simulation of 200 passes in a row, which adds the CPU's finite
window: an item whose own path is long keeps its instructions waiting in
the window, which then holds fewer items in flight.

A step, or a pass of a loop over items, that calls an out-of-line function
or branches inside the loop is followed as it runs: the benchmark runs under
gdb, which steps through two steps (after a first one) instruction by
instruction, calls included, and the instructions executed, with the
addresses their memory operands reached, stand for the step (marked
"traced"; the branches taken are those the benchmark's inputs take).

With --latencies FILE (tools/fp_latency.cpp's output), the latencies it
measured on this CPU stand in for the model's in the paths, for the
instructions it measures and those that share their units and shape (the
units' bounds and the simulation stay the model's).

Usage: tools/chain-latency.py [binary] [--mcpu CPU] [--latencies FILE]
                              [--list OP | --loops]
"""

import argparse
import functools
import json
import os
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
def mca(text, mcpu, passes=1):
    """llvm-mca's report on passes of the instructions in a row (one by
    default), with its instruction table."""
    with tempfile.NamedTemporaryFile("w", suffix=".s") as source:
        source.write(text)
        source.flush()
        return subprocess.run(
            ["llvm-mca", f"-mcpu={mcpu}", f"-iterations={passes}",
             "-instruction-info", "-resource-pressure=0", source.name],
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
            if fields[0] in ("vmovss", "vmovsd") and len(parts) == 2:
                line = f"\tvmovaps\t{', '.join(parts)}"  # no two-operand form
            # A load into one half of a register has no register form: the
            # shuffle that merges a register's half the same way.
            merge = {"movhpd": "unpcklpd", "movhps": "movlhps",
                     "movlpd": "movsd", "movlps": "movsd"}.get(fields[0])
            if merge and len(parts) == 2:
                line = f"\t{merge}\t{', '.join(parts)}"
        registers.append(line)
    memory, from_registers = (mca_latencies(text, mcpu),
                              mca_latencies("\n".join(registers) + "\n",
                                            mcpu))
    # Measured latencies in the model's place (--latencies): the register
    # form's, and the memory form's with the model's load part kept.
    for index, line in enumerate(text.splitlines()):
        fields = line.split(None, 1)
        if not fields or fields[0] not in MEASURED:
            continue
        loads = len(fields) > 1 and "(" in fields[1]
        if loads and fields[0] in REGISTERS_ONLY:
            continue  # a plain load or store
        measured = MEASURED[fields[0]]
        memory[index] += measured - from_registers[index]
        from_registers[index] = measured
    return memory, from_registers


# Instructions that share a measured one's latency (the same unit and shape:
# a double lane's and two lanes' forms alike), for --latencies.
FAMILIES = {
    "addsd": ("addsd", "subsd", "addpd", "subpd"),
    "addss": ("addss", "subss", "addps", "subps"),
    "mulsd": ("mulsd", "mulpd"),
    "mulss": ("mulss", "mulps"),
    "cvtss2sd": ("cvtss2sd",),
    "cvtsd2ss": ("cvtsd2ss",),
    "cvtps2pd": ("cvtps2pd",),
    "cvtpd2ps": ("cvtpd2ps",),
    "unpcklpd": ("unpcklpd", "unpckhpd", "shufpd", "movsd"),
    "unpcklps": ("unpcklps", "unpckhps"),
    "shufps": ("shufps",),
    "movlhps": ("movlhps", "movhlps"),
    "pshufd": ("pshufd",),
    "psubd": ("psubd", "paddd"),
    "psrad": ("psrad", "psrld", "pslld"),
    "divss": ("divss", "divps"),
    "divsd": ("divsd", "divpd"),
    "sqrtss": ("sqrtss", "sqrtps"),
    "sqrtsd": ("sqrtsd", "sqrtpd"),
}
REGISTERS_ONLY = ("movsd",)  # with a memory operand, a load or a store
MEASURED = {}


def read_latencies(path):
    """tools/fp_latency.cpp's output: "latency <instruction> <cycles>"."""
    for line in open(path):
        fields = line.split()
        if len(fields) == 3 and fields[0] == "latency" and \
                fields[1] in FAMILIES:
            for mnemonic in FAMILIES[fields[1]]:
                MEASURED[mnemonic] = float(fields[2])


def throughput(text, mcpu):
    """The cycles per step that the loop's use of the execution units and
    the dispatch width alone impose (llvm-mca's block reciprocal
    throughput), whatever the dependences."""
    report = mca(text, mcpu)
    return float(re.search(r"Block RThroughput:\s+([\d.]+)", report).group(1))


def simulated(text, mcpu, passes=200):
    """The cycles per pass of the instructions that llvm-mca's simulation of
    the CPU takes over many passes in a row: the units, the dispatch width,
    the dependences through registers and the finite window (the schedulers'
    queues and the retire queue), which holds only so many passes in flight
    while each waits for its own long path. It does not follow dependences
    through memory, so it stands for loops over independent items only (a
    chain that keeps its value in memory between steps is not followed)."""
    report = mca(text, mcpu, passes)
    return int(re.search(r"Total Cycles:\s+(\d+)", report).group(1)) / passes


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


# A memory operand of a traced instruction: the address it reached, then the
# operand as written.
REACHED = re.compile(r"^@(\w+)#(.*)$")


def dataflow(loop_text):
    """For each instruction: (registers and memory read, and written). A
    memory operand is known by its text, or, traced, by its address."""
    effects = []
    for line in loop_text.splitlines():
        fields = line.split(None, 1)
        mnemonic, operands = fields[0], fields[1] if len(fields) > 1 else ""
        parts = split_operands(operands)
        reads, writes = set(), set()
        for index, written in enumerate(parts):
            reached = REACHED.match(written)
            part = reached.group(2) if reached else written
            memory = "(" in part
            if memory:
                for name in re.findall(r"%(\w+)", part):
                    if register(name):
                        reads.add(register(name))
            place = "m:" + (reached.group(1) if reached else part)
            is_destination = index == len(parts) - 1 and len(parts) > 1
            if is_destination:
                if memory:
                    writes.add(place)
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
                    reads.add(place)
                elif register(part):
                    reads.add(register(part))
        sources = parts[:2]  # of the two- and the three-operand forms
        if (len(parts) in (2, 3) and sources[0] == sources[-1] and
                re.match(r"^v?(p?xor|xorp[sd]|pcmpeq\w)", mnemonic)):
            # Zeroing: depends on nothing.
            reads.discard(register(parts[0]))
            reads.discard(register(parts[-1]))
        if mnemonic.startswith(("push", "pop")):
            reads.add("rsp")
            writes.add("rsp")
        effects.append((reads, writes))
    return effects


def critical_cycle(loop_text, mcpu, steps=12, flow_text=None):
    """Runs the loop `steps` times with unlimited execution units, each
    instruction starting when its inputs are ready, and returns the cycles one
    step adds in the steady state and the instructions on the path that sets
    it (one step's worth, in order). A value kept in memory between steps
    (a spill) carries its dependence from the store to the next load.
    flow_text, line by line the same instructions, gives the dataflow where
    it differs (the addresses of a trace's memory operands)."""
    latency, register_latency = latencies(loop_text, mcpu)
    effects = dataflow(flow_text or loop_text)
    lines = loop_text.splitlines()
    ready, origin = {}, {}
    finish, cause = [], []
    for step in range(steps):
        for index, (reads, writes) in enumerate(effects):
            done, parent = latency[index], None
            for name in sorted(reads):  # ties broken alike in every run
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


# The gdb script that traces a chain's steps: it stops where the step loop
# starts, then steps instruction by instruction through `steps` steps after a
# first one (calls followed), and writes each instruction executed, with the
# address each of its memory operands reached, as JSON.
TRACER = r"""
import json, os, re
import gdb

binary = os.path.realpath(os.environ["TRACE_BINARY"])
head, steps = int(os.environ["TRACE_HEAD"]), int(os.environ["TRACE_STEPS"])
memory = re.compile(
    r"(?:%(\w+):)?(-?(?:0x[0-9a-f]+|\d+))?\((%\w+)?(?:,(%\w+)(?:,(\d+))?)?\)")
gdb.execute("set pagination off")
gdb.execute("set disassembly-flavor att")
gdb.execute("starti", to_string=True)
mappings = gdb.execute("info proc mappings", to_string=True)
base = next(int(line.split()[0], 16) for line in mappings.splitlines()
            if line.split() and line.split()[-1] == binary)
gdb.execute(f"tbreak *{base + head}", to_string=True)
gdb.execute("continue", to_string=True)
architecture = gdb.selected_frame().architecture()

def value(name, after):
    if name == "%rip":
        return after
    return int(gdb.parse_and_eval("$" + name[1:])) & (2 ** 64 - 1)

trace, passes, left = [], 0, 100000
while passes <= steps + 1 and left > 0:
    left -= 1
    pc = int(gdb.parse_and_eval("$pc"))
    instruction = architecture.disassemble(pc)[0]
    text = re.sub(r"\s*(#.*|<[^>]*>)$", "", instruction["asm"]).strip()
    if pc == base + head:
        passes += 1
    reached = []
    if not text.startswith(("lea", "nop")):
        for m in memory.finditer(text.partition(" ")[2]):
            address = int(m.group(2) or "0", 0)
            after = pc + instruction["length"]
            if m.group(3):
                address += value(m.group(3), after)
            if m.group(4):
                address += value(m.group(4), after) * int(m.group(5) or "1")
            reached.append((m.group(1) or "") + hex(address & (2 ** 64 - 1)))
    if 2 <= passes <= steps + 1:
        trace.append((text, reached))
    gdb.execute("stepi", to_string=True)
if passes > steps + 1:
    with open(os.environ["TRACE_OUT"], "w") as out:
        json.dump(trace, out)
gdb.execute("kill", to_string=True)
"""

# Instructions a trace leaves out: the branches, whose targets the trace has
# followed already, and the no-operations.
SKIPPED = re.compile(r"^(j|call|ret|nop|endbr|bnd|notrack|data16)")


def trace_steps(binary, benchmark, head, mcpu, steps=2):
    """The instructions of `steps` steps of a chain (or passes of a loop),
    calls followed, as llvm-mca input and as the same lines with each memory
    operand known by the address it reached."""
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "trace.py")
        with open(script, "w") as out:
            out.write(TRACER)
        result = os.path.join(work, "trace.json")
        environment = dict(os.environ, TRACE_BINARY=binary,
                           TRACE_HEAD=str(head), TRACE_STEPS=str(steps),
                           TRACE_OUT=result, LD_BIND_NOW="1")
        subprocess.run(
            ["gdb", "-q", "-batch", "-nx", "-x", script, "--args", binary,
             f"--benchmark_filter=^{benchmark}$",
             "--benchmark_min_time=0.000001"],
            check=True, capture_output=True, text=True, env=environment)
        if not os.path.exists(result):
            sys.exit(f"{benchmark}: the trace did not come back to the"
                     " loop's start")
        with open(result) as source:
            trace = json.load(source)
    lines, flows = [], []
    for text, reached in trace:
        mnemonic, _, operands = text.partition(" ")
        if SKIPPED.match(mnemonic):
            continue
        parts, addresses = split_operands(operands.strip()), iter(reached)
        flow = [f"@{next(addresses)}#{part}" if "(" in part and
                not mnemonic.startswith("lea") else part for part in parts]
        lines.append(f"\t{mnemonic}\t{', '.join(parts)}".rstrip())
        flows.append(f"\t{mnemonic}\t{', '.join(flow)}".rstrip())
    return accepted(lines, flows, mcpu)


def accepted(lines, flows, mcpu):
    """The lines llvm-mca takes, and their dataflow lines: an instruction it
    does not know (a string operation, say) is left out."""
    while True:
        with tempfile.NamedTemporaryFile("w", suffix=".s") as source:
            source.write("\n".join(lines) + "\n")
            source.flush()
            run = subprocess.run(["llvm-mca", f"-mcpu={mcpu}", "-iterations=1",
                                  source.name],
                                 capture_output=True, text=True)
        bad = re.search(re.escape(source.name) + r":(\d+):", run.stderr)
        if run.returncode == 0 or not bad:
            return "\n".join(lines) + "\n", "\n".join(flows) + "\n"
        del lines[int(bad.group(1)) - 1], flows[int(bad.group(1)) - 1]


# The operations inline here, and the bytes of one item of each one's first
# input array, to tell from a loop's pointer increments how many items one
# pass takes; then the operations out of line here, with the bytes of one
# item of the widest array each one's loop walks.
ITEM_BYTES = {
    "M4xM4": 64, "M4xV4": 64, "M3xM3": 36, "M3xV3": 36, "QxQ": 16,
    "Normalize3": 12, "Length3": 12, "Cross": 12, "Dot3": 12,
    "TransformPoints": 12, "Determinant4": 64, "Transpose4": 64,
    "Rotation4": 64, "QuatTurn": 16}
OUT_OF_LINE_BYTES = {
    "QuatToMatrix": 36, "QuatRotate": 12, "Slerp": 16, "Perspective": 64,
    "Orthonormalize3": 36, "Inverse4": 64, "Inverse3": 36, "LookAt": 64,
    "QuatFromAxisAngle": 16, "SinCos": 4}
# This library's one-at-a-time loop: `<Op>/geometry_single`, or
# `<Op>/geometry` for an operation without an array form.
ONE = re.compile(r"namespace\)::(\w+?)_(geometry_single|geometry|glm)\(")


def items_per_pass(loop, op):
    steps = [int(step, 16) for _, mnemonic, operands in loop
             if mnemonic == "add"
             for step in re.findall(r"^\$0x([0-9a-f]+),%r(?!sp)\w+$",
                                    operands)]
    item = ITEM_BYTES.get(op) or OUT_OF_LINE_BYTES[op]
    return max(1, max(steps, default=0) // item)


# Calls that prepare a benchmark's inputs or run the framework, as opposed
# to the operation's own.
SETUP = re.compile(r"bench::|std::|benchmark::|__cxa_|operator (new|delete)|"
                   r"<mem(set|move|cpy)@|geometry::Quaternion::Normalize\(")


def operation_loop(body):
    """The loop over independent items: the innermost loop that calls the
    operation where it is out of line, else the step loop. A loop that calls
    it only from a loop nested in it (an operation inline but for a call on
    a rare path, which the compiler places after the inner loop and jumps
    back from) stands for that inner loop."""
    def calls_operation(first, last):
        return any(mnemonic.startswith("call") and not SETUP.search(operands)
                   for _, mnemonic, operands in body[first:last + 1])

    loops = loops_of(body)
    calling = [loop for loop in loops if calls_operation(*loop)]
    if not calling:
        return step_loop(body)
    first, last = min(calling, key=lambda loop: loop[1] - loop[0])
    nested = [(i, j) for i, j in loops
              if first <= i and j <= last and (i, j) != (first, last)]
    if nested:
        first, last = max(nested, key=lambda loop: loop[1] - loop[0])
    return body[first:last + 1]


def runs_straight(loop):
    """Whether the loop has neither a call nor a branch but its own."""
    return all(not mnemonic.startswith(("call", "j")) or index == len(loop) - 1
               for index, (_, mnemonic, _) in enumerate(loop))


def executed(binary, benchmark, loop, mcpu):
    """A step or a pass of the benchmark's loop as llvm-mca input, its
    dataflow lines, how many steps they hold and whether they were traced:
    the loop itself where it runs straight through, or else two steps as
    executed (calls followed, and the path the inputs take where the loop
    branches)."""
    if runs_straight(loop):
        text = assembly(loop)
        return text, text, 1, False
    text, flow = trace_steps(binary, benchmark, loop[0][0], mcpu)
    return text, flow, 2, True


def loops_over_items(binary, mcpu):
    """Prints the units' bound per item of the loops over independent
    items, here and in GLM."""
    found = {}
    for name, body in functions(binary):
        match = ONE.search(name)
        if not match or "[clone .cold]" in name:
            continue
        if match.group(1) in ITEM_BYTES:
            loop = step_loop(body)
        elif match.group(1) in OUT_OF_LINE_BYTES:
            loop = operation_loop(body)
        else:
            continue
        if loop is not None:
            found[(match.group(1), match.group(2))] = (
                loop, f"{match.group(1)}/{match.group(2)}")
    operations = list(ITEM_BYTES) + list(OUT_OF_LINE_BYTES)
    for op in operations:
        if (op, "geometry_single") not in found and (op, "geometry") in found:
            found[(op, "geometry_single")] = found[(op, "geometry")]
    print(f"One at a time, over independent items, on llvm-mca's {mcpu}"
          " model: the cycles per item that the units and the dispatch width"
          " set (of two passes as executed, calls followed, where the loop"
          " calls or branches), the items one pass of the loop takes, and the"
          " cycles per item of llvm-mca's simulation of 200 passes in a row"
          " (the units, the dependences and the finite window); the ratios of"
          " the two bounds.")
    print("| op | geometry cycles per item | items per pass | simulated |"
          " glm cycles per item | items per pass | simulated |"
          " geometry / glm | simulated |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for op in operations:
        cells, bounds, simulations = [op], [], []
        for lib in ("geometry_single", "glm"):
            if (op, lib) not in found:
                cells += ["-", "-", "-"]
                continue
            loop, benchmark = found[(op, lib)]
            text, _, held, traced = executed(binary, benchmark, loop, mcpu)
            # A loop that calls or branches per item does not run items side
            # by side: one item a pass.
            items = 1 if traced else items_per_pass(loop, op)
            bounds.append(throughput(text, mcpu) / held / items)
            simulations.append(simulated(text, mcpu) / held / items)
            cells += [f"{bounds[-1]:.1f}", f"{items}",
                      f"{simulations[-1]:.1f}"]
        for ratio in (bounds, simulations):
            cells.append(f"{ratio[0] / ratio[1]:.2f}" if len(ratio) == 2
                         else "-")
        print("| " + " | ".join(cells) + " |")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/bench/geometry-bench")
    parser.add_argument("--mcpu", default="znver3")
    parser.add_argument("--list", metavar="OP")
    parser.add_argument("--loops", action="store_true")
    parser.add_argument("--latencies", metavar="FILE")
    arguments = parser.parse_args()
    if arguments.latencies:
        read_latencies(arguments.latencies)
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

    def step_of(op, lib):
        return executed(arguments.binary, f"{op}Chain/{lib}",
                        loops[(op, lib)], arguments.mcpu)

    operations = sorted({op for op, _ in loops},
                        key=lambda op: min(loops[(op, lib)][0][0]
                                           for lib in LIBRARIES
                                           if (op, lib) in loops))
    if arguments.list:
        for lib in ("geometry", "glm"):
            if (arguments.list, lib) not in loops:
                continue
            text, flow, steps, traced = step_of(arguments.list, lib)
            cycles, path = critical_cycle(text, arguments.mcpu,
                                          flow_text=flow)
            held = (f"{len(text.splitlines()) // steps} instructions executed"
                    " in a step, traced" if traced else
                    f"{len(loops[(arguments.list, lib)])} instructions in the"
                    " step")
            print(f"== {arguments.list}Chain/{lib}: {held},"
                  f" {cycles / steps:.0f} cycles per step, on the path"
                  f"{' of two steps' if traced else ''}:")
            for cost, line in path:
                print(f"  {cost:5.1f}  {line}" if MEASURED else
                      f"  {cost:3d}  {line}")
            print()
        return 0

    print(f"Cycles per step of each chain on llvm-mca's {arguments.mcpu}"
          " model" + (f", with the latencies of {arguments.latencies} for the"
                      " instructions measured there" if MEASURED else "") +
          ": the loop-carried path, the bound the units and the dispatch"
          " width set; the ratio of the paths and of the larger of the two.")
    print("| op | geometry instructions | path | units |"
          " glm instructions | path | units | path / glm | step / glm |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for op in operations:
        cells, steps, paths = [op], {}, {}
        for lib in ("geometry", "glm"):
            if (op, lib) not in loops:
                cells += ["-", "-", "-"]
                continue
            text, flow, held, traced = step_of(op, lib)
            path = critical_cycle(text, arguments.mcpu, flow_text=flow)[0]
            path /= held
            simulation = throughput(text, arguments.mcpu) / held
            steps[lib], paths[lib] = max(path, simulation), path
            count = (len(text.splitlines()) // held if traced else
                     len(loops[(op, lib)]))
            cells += [f"{count} traced" if traced else f"{count}",
                      f"{path:.1f}", f"{simulation:.1f}"]
        for ratio in (paths, steps):
            cells.append("-" if len(ratio) < 2 else
                         f"{ratio['geometry'] / ratio['glm']:.2f}")
        print("| " + " | ".join(cells) + " |")

    return 0


if __name__ == "__main__":
    sys.exit(main())
