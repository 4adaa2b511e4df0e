#!/usr/bin/env python3
"""Turns the benchmark's JSON output into a Markdown table and gnuplot data.

usage: tableau.py bench.json table.md data_dir

For each operation, input and order: the median time of each
implementation, the library's GFlop/s, and the ratios side by side: ref/lib
(how many times the library is faster than the straightforward
implementation) and blas/lib (at least 1 when the library is at least as
fast as OpenBLAS). Benchmark names are operation/implementation/order/input.
"""
import json
import os
import sys
from collections import defaultdict

IMPLS = ["ref", "lib", "blas", "eigen"]


def main(entree, table, dossier):
    with open(entree) as f:
        data = json.load(f)
    temps = defaultdict(dict)   # (op, input, n) -> impl -> us
    gflops = defaultdict(dict)
    for b in data["benchmarks"]:
        nom = b["run_name"] if "run_name" in b else b["name"]
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        op, impl, n, entree = nom.split("/")[:4]
        cle = (op, entree, int(n))
        if b.get("run_type") == "aggregate" or impl not in temps[cle]:
            temps[cle][impl] = b["real_time"]
            gflops[cle][impl] = b.get("GFlops", 0.0) / 1e9 if b.get("GFlops", 0) > 1e6 else b.get("GFlops", 0.0)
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
    print("\n".join(lignes))


if __name__ == "__main__":
    main(*sys.argv[1:4])
