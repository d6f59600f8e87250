#!/usr/bin/env python3
"""The instructions of the library's operations that wait for a register's
earlier value for no reason.

An SSE instruction that writes only the low lane of its destination
(cvtss2sd, cvtsd2ss, sqrtsd and their kin) merges the rest of the register
(its VEX form, the rest of its middle operand), and so waits for whatever
last wrote it. Where that is a register nothing in
the function has written yet, the writer is the caller's: often the result
of the previous call, still on its way, so a loop of independent calls runs
one call after another. This prints every such instruction ahead of a
function's first call, unconditional jump or return (the argument registers are written by
the caller on purpose and are left out), and fails if there is one.

    tools/false-dependences.py OBJECT...

The objects are the library's own (CMakeFiles/geometry.dir/geometry/*.o of a
build); x86-64 only, System V calling convention.
"""
import re
import subprocess
import sys

# Instructions whose register form writes only part of the destination.
PARTIAL = {
    'cvtss2sd', 'cvtsd2ss', 'cvtsi2sd', 'cvtsi2ss', 'cvtsi2sdl', 'cvtsi2sdq',
    'cvtsi2ssl', 'cvtsi2ssq', 'sqrtss', 'sqrtsd', 'rcpss', 'rsqrtss',
    'roundss', 'roundsd', 'movss', 'movsd', 'movlps', 'movlpd', 'movhps',
    'movhpd', 'pinsrd', 'pinsrq', 'insertps'
}
# Of those, the forms that load from memory and zero the rest.
ZEROING_LOADS = {'movss', 'movsd'}


def argument_registers(name):
    """The SSE registers that carry the function's arguments."""
    # The parameter list: the parentheses that close the name.
    end = name.rfind(')')
    depth, start = 0, -1
    for k in range(end, -1, -1):
        depth += {')': 1, '(': -1}.get(name[k], 0)
        if depth == 0:
            start = k
            break
    if start < 0:
        return set()
    inner = name[start + 1:end]
    count = 0
    for parameter in re.split(r',(?![^<]*>)', inner):
        parameter = parameter.strip()
        by_value = '&' not in parameter and '*' not in parameter
        if parameter in ('float', 'double'):
            count += 1
        elif by_value and parameter.startswith('geometry::Vector2'):
            count += 1
        elif by_value and (parameter.startswith(
            ('geometry::Vector3', 'geometry::Vector4',
             'geometry::Quaternion')) or parameter.endswith('DoubleDouble')):
            count += 2
    return {'xmm%d' % k for k in range(count)}


def stale_writes(body, arguments):
    written = set(arguments)
    found = []
    for line in body:
        fields = line.split('\t')
        if len(fields) < 2 or not fields[1].strip():
            continue
        parts = fields[1].split('#')[0].split(None, 1)
        mnemonic = parts[0]
        if mnemonic.startswith(('call', 'jmp', 'ret', 'ud2')):
            break  # a conditional jump's fall-through is followed
        operands = ([re.sub(r'\{.*', '', o.strip()) for o in parts[1].split(',')]
                    if len(parts) > 1 else [])
        if not operands or not operands[-1].startswith('%xmm'):
            continue
        destination = operands[-1][1:]
        from_memory = any('(' in o for o in operands[:-1])
        if mnemonic in PARTIAL:
            # The destination's other lanes are kept.
            merged = None if (mnemonic in ZEROING_LOADS and
                              from_memory) else destination
        elif mnemonic[1:] in PARTIAL and len(operands) == 3:
            # The VEX form: the other lanes come from the middle operand.
            merged = operands[1][1:] if operands[1].startswith('%xmm') else None
        else:
            merged = None
        if merged is not None and merged not in written:
            found.append(line.strip())
        written.add(destination)
    return found


def main(objects):
    if not objects:
        print(__doc__)
        return 2
    total = 0
    for path in objects:
        listing = subprocess.run(
            ['objdump', '-d', '--no-show-raw-insn', '-C', path],
            capture_output=True, text=True, check=True).stdout
        for chunk in re.split(r'\n(?=[0-9a-f]+ <)', listing):
            header = re.match(r'[0-9a-f]+ <(.*)>:', chunk)
            if not header:
                continue
            name = header.group(1)
            found = stale_writes(chunk.split('\n')[1:],
                                 argument_registers(name))
            for line in found:
                print('%s: %s: %s' % (path, name, line))
            total += len(found)
    print('%d instructions wait for a register the caller left' % total)
    return 1 if total else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
