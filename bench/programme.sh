#!/usr/bin/env bash
# The program's own section 4 (processor time of its LU and Cholesky solves
# at orders 150 to 250), for the program and for the same program built on
# the straightforward implementation: medians of several runs on one core,
# written to docs/programme.md.
#   bench/programme.sh [build-dir]    (RUNS=15 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
# OpenBLAS on the kernel it picks for this processor, as its users get it:
# a forced kernel (OPENBLAS_CORETYPE) or cache size (OPENBLAS_L2_SIZE) in
# the environment is set aside. The library reads neither.
unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE
build=${1:-build}
runs=${RUNS:-15}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j --target solveurs_programme solveurs_litteral solveurs_litteral_O2 >/dev/null
coeur=${COEUR:-$(( $(nproc) > 2 ? 2 : 0 ))}  # the core to run on
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for r in $(seq "$runs"); do
  taskset -c "$coeur" "$build/solveurs" > "$tmp/nous.$r"
  taskset -c "$coeur" "$build/bench/solveurs_litteral" > "$tmp/O3.$r"
  taskset -c "$coeur" "$build/bench/solveurs_litteral_O2" > "$tmp/O2.$r"
done
python3 - "$tmp" "$runs" > docs/programme.md <<'PY'
import statistics, sys
dossier, runs = sys.argv[1], int(sys.argv[2])
def section4(chemin):
    lignes = open(chemin).read().split("---------------- 4 -----------------\n")[1].splitlines()
    mesures, n = {}, None
    for l in lignes:
        if l.startswith("I = "):
            n = int(l[4:])
        elif " : " in l:
            nom, t = l.rsplit(" : ", 1)
            mesures[(n, nom.replace("Temps de resolution ", ""))] = float(t)
    return mesures
cotes = {c: [section4("%s/%s.%d" % (dossier, c, r)) for r in range(1, runs + 1)] for c in ("nous", "O3", "O2")}
med = {c: {k: statistics.median(m[k] for m in cotes[c]) for k in cotes[c][0]} for c in cotes}
# The straightforward side: the faster of its two builds over the section.
option = min(("O3", "O2"), key=lambda c: sum(med[c].values()))
med["litteral"] = med[option]
noms = []
for (_, nom) in med["nous"]:
    if nom not in noms:
        noms.append(nom)
print("Section 4 of the program, processor time in µs (`clock()`, medians of %d runs on one core);" % runs)
print("\"A\" is the tridiagonal matrix and its row solves twice (A x = b, then A y = x), \"A*A\" its square.")
print("Each cell: the program / the same program on the straightforward implementation, built at -%s, the faster" % option)
print("of -O3 and -O2 here (%.0f against %.0f µs in all) (times faster)." % (sum(med["O3"].values()) * 1e6, sum(med["O2"].values()) * 1e6))
print()
print("| n | " + " | ".join(noms) + " |")
print("|---:|" + "---:|" * len(noms))
for n in sorted({n for (n, _) in med["nous"]}):
    cellules = []
    for nom in noms:
        a, b = med["nous"][(n, nom)] * 1e6, med["litteral"][(n, nom)] * 1e6
        cellules.append("%.0f / %.0f (%.0f×)" % (a, b, b / a))
    print("| %d | %s |" % (n, " | ".join(cellules)))
total = lambda c: sum(med[c].values()) * 1e6
print()
print("All 44 measurements together: %.0f µs against %.0f µs, %.0f times faster." % (total("nous"), total("litteral"), total("litteral") / total("nous")))
PY
cat docs/programme.md
