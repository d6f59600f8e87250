#!/usr/bin/env python3
"""The cheapest orders of the rotation matrix's terms and factors in lanes.

Each element of a quaternion's rotation matrix is a sum of two products of
two of its components (w, x, y, z), one of them perhaps negated. ToMatrix and
the rotation matrices compute the elements two at a time in the two lanes of
a vector register: a pair of elements is V1 * V2 + V3 * V4 (or -), where
each V is a pair of components. The two terms of a sum may stand in either
order, a product's two factors too, and a product's negation may go on
either factor: each choice gives the same double (NaNs aside, whose
payloads no result fixes). So each lane is free to take the order whose
vectors are the cheapest to build from (w, x) and (y, z) as they are
widened: a vector that is one of them costs nothing, one with a sign
flipped costs an exclusive or (counted 0.25), any other a shuffle (1), which
may take its lanes from (-w, -x) or (-y, -z) (the exclusive or that negates
such a source, once for all its uses, is not counted).

For a pairing of the elements (the rotation matrices' or ToMatrix's), this
prints the least total cost and one choice of vectors that reaches it. The
element t8 is alone in its pair: its second lane may be anything.

Usage: tools/lane-orders.py [rotation | tomatrix]
"""
import itertools
import sys

# Element k of ToMatrix (row-major t0 to t8): its two signed products.
ELEMENTS = {
    "t0": [("+", "y", "y"), ("+", "z", "z")],
    "t1": [("+", "x", "y"), ("-", "w", "z")],
    "t2": [("+", "x", "z"), ("+", "w", "y")],
    "t3": [("+", "x", "y"), ("+", "w", "z")],
    "t4": [("+", "x", "x"), ("+", "z", "z")],
    "t5": [("+", "y", "z"), ("-", "w", "x")],
    "t6": [("+", "x", "z"), ("-", "w", "y")],
    "t7": [("+", "y", "z"), ("+", "w", "x")],
    "t8": [("+", "x", "x"), ("+", "y", "y")],
}
PAIRINGS = {
    # The transpose's groups (t0, t3, t6), (t1, t4, t7), (t2, t5, t8).
    "rotation": [("t0", "t3"), ("t1", "t4"), ("t2", "t5"), ("t6", "t7")],
    # Consecutive floats of the 3x3 matrix.
    "tomatrix": [("t0", "t1"), ("t2", "t3"), ("t4", "t5"), ("t6", "t7")],
}
FREE = {("+w", "+x"), ("+y", "+z")}


def cost(vector):
    if vector in FREE:
        return 0.0
    names = tuple(c[1] for c in vector)
    if names in {tuple(c[1] for c in f) for f in FREE}:
        return 0.25  # a sign flipped by an exclusive or
    return 1.0


def flip(c):
    return ("-" if c[0] == "+" else "+") + c[1]


def placements(element, op):
    """Each way to put the element's two products in the two slots of
    V1 * V2 op V3 * V4, as the four signed components of that lane."""
    products = ELEMENTS[element]
    for first, second in ((0, 1), (1, 0)):
        s1, a1, b1 = products[first]
        s2, a2, b2 = products[second]
        wanted = [s1, s2 if op == "+" else ("-" if s2 == "+" else "+")]
        slots = []
        for (sign, a, b) in ((wanted[0], a1, b1), (wanted[1], a2, b2)):
            ways = set()
            for p, q in ((a, b), (b, a)):
                for signs in itertools.product("+-", repeat=2):
                    if (signs.count("-") % 2 == 1) == (sign == "-"):
                        ways.add((signs[0] + p, signs[1] + q))
            slots.append(sorted(ways))
        for u in slots[0]:
            for v in slots[1]:
                yield u + v


def options(pair):
    """The distinct sets of vectors each way of computing the pair needs."""
    found = {}
    for op in "+-":
        for lane0 in placements(pair[0], op):
            for lane1 in placements(pair[1], op):
                vectors = tuple(zip(lane0, lane1))
                key = frozenset(v for v in vectors if cost(v) > 0)
                found.setdefault(key, (op, vectors))
    # Drop every set that contains another.
    keys = sorted(found, key=len)
    kept = [k for i, k in enumerate(keys)
            if not any(j < i and keys[j] <= k for j in range(len(keys)))]
    return [(k, found[k]) for k in kept]


def t8_cost(have):
    """t8 = x x + y y in lane 0: each factor is free if some vector built
    already has that component in lane 0."""
    vectors = list(have) + list(FREE)
    total = 0.0
    for c in ("+x", "+x", "+y", "+y"):
        if not any(v[0] == c for v in vectors):
            total += 1.0
    return total


def main():
    name = sys.argv[1] if len(sys.argv) > 1 else "rotation"
    pairs = PAIRINGS[name]
    choices = [options(p) for p in pairs]
    best = [float("inf"), None]

    def search(i, have, chosen):
        spent = sum(cost(v) for v in have)
        if spent >= best[0]:
            return
        if i == len(choices):
            total = spent + t8_cost(have)
            if total < best[0]:
                best[0], best[1] = total, (set(have), list(chosen))
            return
        for key, way in sorted(choices[i],
                               key=lambda o: sum(cost(v) for v in o[0] - have)):
            search(i + 1, have | key, chosen + [way])

    search(0, frozenset(), [])
    total, (have, chosen) = best
    print(f"{name}: least cost {total:g}; vectors beyond (w, x) and (y, z): "
          + ", ".join("(" + ", ".join(v) + ")" for v in sorted(have)))
    for pair, (op, vectors) in zip(pairs, chosen):
        v = ["(" + ", ".join(x) + ")" for x in vectors]
        print(f"  {pair[0]}, {pair[1]}: {v[0]} * {v[1]} {op} {v[2]} * {v[3]}")


if __name__ == "__main__":
    main()
