#!/usr/bin/env python3
"""Reads balayage's lines ("name n seconds", one per pass) and checks the steps.

usage: marches.py balayage.txt table.md data_dir [recheck.txt]

For every operation and order n, the ratio of its time to the time of the
next multiple of 16 above n (when that order was measured too): above 1.10
an order costs noticeably more than a larger one. The table gives, per
operation, the worst ratio and where, and how many orders exceed 1.10; the
data files (one per operation: n, time in s, time / n^3 in ns) feed the plot.
With recheck.txt, the orders above the threshold and the multiples they are
compared with are written there, comma-separated, to be measured again.
"""
import os
import sys
from collections import defaultdict

SEUIL = 1.10


def main(entree, table, dossier, revoir=None):
    temps = defaultdict(dict)
    ordre_ops = []
    for ligne in open(entree):
        champs = ligne.split()
        if len(champs) != 3:
            continue
        op, n, t = champs[0], int(champs[1]), float(champs[2])
        if op not in ordre_ops:
            ordre_ops.append(op)
        temps[op][n] = min(t, temps[op].get(n, t))  # the best of the passes
    os.makedirs(dossier, exist_ok=True)
    a_revoir = set()
    lignes = ["| operation | orders | compared | worst ratio | at n | vs n | orders above %.2f |" % SEUIL,
              "|---|---|---:|---:|---:|---:|---:|"]
    for op in ordre_ops:
        t = temps[op]
        pire, ou, compares, au_dessus = 0.0, None, 0, []
        for n in sorted(t):
            m = (n // 16 + 1) * 16
            if m not in t:
                continue
            r = t[n] / t[m]
            compares += 1
            if r > SEUIL:
                au_dessus.append("%d (%.2f)" % (n, r))
                a_revoir.update((n, m))
            if r > pire:
                pire, ou = r, (n, m)
        ns = sorted(t)
        lignes.append("| %s | %d-%d | %d | %.3f | %s | %s | %s |" % (
            op, ns[0], ns[-1], compares, pire, ou[0] if ou else "", ou[1] if ou else "",
            ", ".join(au_dessus) if au_dessus else "none"))
        with open(os.path.join(dossier, op + ".dat"), "w") as f:
            f.write("# n seconds ns_per_n3\n")
            for n in ns:
                f.write("%d %.9g %.6g\n" % (n, t[n], t[n] / n ** 3 * 1e9))
    with open(table, "w") as f:
        f.write("\n".join(lignes) + "\n")
    print("\n".join(lignes))
    if revoir:
        with open(revoir, "w") as f:
            f.write(",".join(str(n) for n in sorted(a_revoir)))
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
