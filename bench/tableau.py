#!/usr/bin/env python3
"""Turns the benchmark's JSON output into a Markdown table and gnuplot data.

usage: tableau.py bench.json table.md data_dir [excerpt.md [summary.md]]

For each operation, input and order: the best time of each
implementation, the library's GFlop/s, and the ratios side by side: ref/lib
(how many times the library is faster than the straightforward
implementation) and blas/lib (at least 1 when the library is at least as
fast as OpenBLAS). Benchmark names are operation/implementation/order/input.
The summary has one row per operation and input: the orders measured, and
the worst and the median of each ratio over them (the README's table).
"""
import json
import os
import statistics
import sys
from collections import defaultdict

IMPLS = ["ref", "lib", "blas", "eigen"]
STATISTIQUE = "min"  # the best of the repetitions (bench_solveurs.cpp)


def ordres_nommes(ordres):
    """150,160,...,250,500 as "150-250 (every 10), 500"."""
    morceaux, i = [], 0
    while i < len(ordres):
        j, pas = i, None
        if i + 1 < len(ordres):
            pas, j = ordres[i + 1] - ordres[i], i + 1
            while j + 1 < len(ordres) and ordres[j + 1] - ordres[j] == pas:
                j += 1
        if j - i >= 2:  # three or more evenly spaced
            morceaux.append("%d-%d (every %d)" % (ordres[i], ordres[j], pas))
            i = j + 1
        else:
            morceaux.append(str(ordres[i]))
            i += 1
    return ", ".join(morceaux)


def resume(temps, series):
    lignes = ["| operation | input | orders | OpenBLAS/lib worst | OpenBLAS/lib median | ref/lib worst "
              "| ref/lib median |",
              "|---|---|---|---:|---:|---:|---:|"]
    for op, entree in series:
        ordres = sorted(n for (o, e, n) in temps if (o, e) == (op, entree))
        blas = [temps[(op, entree, n)]["blas"] / temps[(op, entree, n)]["lib"] for n in ordres
                if "blas" in temps[(op, entree, n)] and "lib" in temps[(op, entree, n)]]
        ref = [temps[(op, entree, n)]["ref"] / temps[(op, entree, n)]["lib"] for n in ordres
               if "ref" in temps[(op, entree, n)] and "lib" in temps[(op, entree, n)]]
        deux = lambda v, f: (f % min(v), f % statistics.median(v)) if v else ("", "")
        lignes.append("| %s | %s | %s | %s | %s | %s | %s |" % (
            (op, entree, ordres_nommes(ordres)) + deux(blas, "%.2f") + deux(ref, "%.0f")))
    return lignes


def main(entree, table, dossier, extrait=None, sommaire=None):
    with open(entree) as f:
        data = json.load(f)
    temps = defaultdict(dict)   # (op, input, n) -> impl -> us
    gflops = defaultdict(dict)
    travail = {}                # (op, input, n) -> flops of one call
    for b in data["benchmarks"]:
        nom = b["run_name"] if "run_name" in b else b["name"]
        op, impl, n, entree = nom.split("/")[:4]
        cle = (op, entree, int(n))
        taux = b.get("GFlops", 0.0)
        taux = taux / 1e9 if taux > 1e6 else taux
        if b.get("run_type") != "aggregate" or b.get("aggregate_name") == "median":
            # A rate and its own time give the flops of a call (the rate of
            # the best repetition is not reported beside its time).
            travail[cle] = taux * 1e9 * b["real_time"] * 1e-6
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != STATISTIQUE:
            continue
        if b.get("run_type") == "aggregate" or impl not in temps[cle]:
            temps[cle][impl] = b["real_time"]
    for cle, t in temps.items():
        for impl, us in t.items():
            gflops[cle][impl] = travail[cle] / (us * 1e-6) / 1e9
    series = []  # (op, input) in the order of the run
    for op, entree, _ in temps:
        if (op, entree) not in series:
            series.append((op, entree))
    lignes = ["| operation | input | n | ref µs | lib µs | OpenBLAS µs | Eigen µs | lib GFlop/s | OpenBLAS GFlop/s "
              "| ref/lib | OpenBLAS/lib |",
              "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    fmt = lambda v: "" if v is None else ("%.1f" % v if v < 100 else "%.0f" % v)
    os.makedirs(dossier, exist_ok=True)
    for op, entree in series:
        ordres = sorted(n for (o, e, n) in temps if (o, e) == (op, entree))
        for n in ordres:
            t = temps[(op, entree, n)]
            g = gflops[(op, entree, n)]
            ref, lib, blas = t.get("ref"), t.get("lib"), t.get("blas")
            lignes.append("| %s | %s | %d | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                op, entree, n, fmt(ref), fmt(lib), fmt(blas), fmt(t.get("eigen")),
                "%.1f" % g["lib"] if "lib" in g else "", "%.1f" % g["blas"] if "blas" in g else "",
                "%.0f" % (ref / lib) if ref and lib else "", "%.2f" % (blas / lib) if blas and lib else ""))
        with open(os.path.join(dossier, "%s_%s.dat" % (op, entree)), "w") as f:
            f.write("# n " + " ".join(IMPLS) + " (GFlop/s)\n")
            for n in ordres:
                g = gflops[(op, entree, n)]
                f.write("%d %s\n" % (n, " ".join("%.3f" % g[i] if i in g else "NaN" for i in IMPLS)))
    with open(os.path.join(dossier, "series.txt"), "w") as f:
        f.write(" ".join("%s_%s" % s for s in series) + "\n")
    with open(table, "w") as f:
        f.write("\n".join(lignes) + "\n")
    if extrait:  # the README's rows: the program's ends and middle, and 1000
        garder = {"150", "200", "250", "1000"}
        with open(extrait, "w") as f:
            f.write("\n".join(l for l in lignes if l.startswith("|-") or l.split(" | ")[2] in garder
                              or l.startswith("| operation")) + "\n")
    if sommaire:
        with open(sommaire, "w") as f:
            f.write("\n".join(resume(temps, series)) + "\n")
    print("\n".join(lignes))


if __name__ == "__main__":
    main(*sys.argv[1:6])
