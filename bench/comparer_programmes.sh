#!/usr/bin/env bash
# The whole program, from start to end, against the same program built on
# the straightforward implementation: medians of several runs (hyperfine).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j --target solveurs_programme solveurs_litteral >/dev/null
hyperfine -N -w 2 -r "${RUNS:-10}" --export-json "$build/programmes.json" \
  "$build/solveurs" "$build/bench/solveurs_litteral"
python3 - "$build/programmes.json" <<'PY'
import json, statistics, sys
r = json.load(open(sys.argv[1]))["results"]
med = [statistics.median(x["times"]) for x in r]
for x, m in zip(r, med):
    print("%-40s median %.1f ms" % (x["command"], m * 1e3))
print("ratio of medians: %.1f" % (med[1] / med[0]))
PY
