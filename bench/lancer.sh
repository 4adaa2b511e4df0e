#!/usr/bin/env bash
# Runs the benchmark on one core and writes docs/bench.json, docs/bench.md
# (every order), docs/bench_extrait.md (the README's rows) and docs/bench.png
# (the plot).
#   bench/lancer.sh [build-dir] [extra benchmark flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
# OpenBLAS on the kernel it picks for this processor, as its users get it:
# a forced kernel (OPENBLAS_CORETYPE) or cache size (OPENBLAS_L2_SIZE) in
# the environment is set aside. The library reads neither.
unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE
build=${1:-build}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j --target bench_solveurs >/dev/null
coeur=${COEUR:-$(( $(nproc) > 2 ? 2 : 0 ))}  # the core to run on
OPENBLAS_NUM_THREADS=1 taskset -c "$coeur" "$build/bench/bench_solveurs" \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out=docs/bench.json --benchmark_out_format=json "$@"
python3 bench/tableau.py docs/bench.json docs/bench.md "$build/bench/courbes" docs/bench_extrait.md docs/bench_resume.md
if command -v gnuplot >/dev/null; then
  gnuplot -e "dossier='$build/bench/courbes'; sortie='docs/bench.png'" bench/trace.gp
fi
