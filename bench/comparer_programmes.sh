#!/usr/bin/env bash
# The whole program, from start to end, against the same program built on
# the straightforward implementation (its literal loops and inlinable
# checked accessors in one unit, at -O3 and at -O2): medians of several runs
# on one core (hyperfine), the ratio taken against the faster straightforward
# build.
#   bench/comparer_programmes.sh [build-dir]    (RUNS=15 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
# OpenBLAS on the kernel it picks for this processor, as its users get it:
# a forced kernel (OPENBLAS_CORETYPE) or cache size (OPENBLAS_L2_SIZE) in
# the environment is set aside. The library reads neither.
unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j --target solveurs_programme solveurs_litteral solveurs_litteral_O2 >/dev/null
coeur=${COEUR:-$(( $(nproc) > 2 ? 2 : 0 ))}  # the core to run on
taskset -c "$coeur" hyperfine -N -w 2 -r "${RUNS:-15}" --export-json "$build/programmes.json" \
  "$build/solveurs" "$build/bench/solveurs_litteral" "$build/bench/solveurs_litteral_O2" >/dev/null
python3 - "$build/programmes.json" <<'PY'
import json, statistics, sys
r = json.load(open(sys.argv[1]))["results"]
med = [statistics.median(x["times"]) for x in r]
for x, m in zip(r, med):
    print("%-40s median %.1f ms" % (x["command"], m * 1e3))
plus_rapide = min(med[1:])
print("the program against the faster straightforward build: %.1f times faster" % (plus_rapide / med[0]))
PY
