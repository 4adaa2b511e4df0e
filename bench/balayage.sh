#!/usr/bin/env bash
# Time against order for every solver and the product on one core, from 100
# to 4000; writes docs/balayage.txt (every measurement), docs/balayage.md
# (the worst step of each operation) and docs/balayage.png (time / n^3).
#   bench/balayage.sh [build-dir]
# Every order from 100 to 400; from 400 to 1024 the multiples of 16 and the
# orders 1, 8 and 15 above them; beyond, around every multiple of 512 (and
# 4000), the orders just above and below a multiple of 16; then the orders
# that look like steps again, with more passes. About 30 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
# OpenBLAS on the kernel it picks for this processor, as its users get it:
# a forced kernel (OPENBLAS_CORETYPE) or cache size (OPENBLAS_L2_SIZE) in
# the environment is set aside. The library reads neither.
unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j --target balayage >/dev/null
coeur=${COEUR:-$(( $(nproc) > 2 ? 2 : 0 ))}  # the core to run on
moyens=$(for k in $(seq 25 64); do n=$((16 * k)); echo "$n,$((n + 1)),$((n + 8)),$((n + 15))"; done | paste -sd,)
grands=$(for j in 2 3 4 5 6 7; do n=$((512 * j)); echo "$n,$((n + 1)),$((n + 15)),$((n + 16))"; done | paste -sd,)
grands="$grands,3985,3999,4000,4016"
sortie=docs/balayage.txt
taskset -c "$coeur" "$build/bench/balayage" --ordres "100-400,$moyens" --essais 3 > "$sortie"
taskset -c "$coeur" "$build/bench/balayage" --ordres "$grands" --essais 3 >> "$sortie"
# The orders that look slower than the next multiple of 16, and those
# multiples, measured again with more passes (the best of all is kept): on a
# shared machine one unlucky group of passes is enough to make a step.
revoir=$(mktemp)
trap 'rm -f "$revoir"' EXIT
python3 bench/marches.py "$sortie" /dev/null "$build/bench/courbes_balayage" "$revoir" >/dev/null
if [ -s "$revoir" ]; then
  taskset -c "$coeur" "$build/bench/balayage" --ordres "$(cat "$revoir")" --essais 7 >> "$sortie"
fi
python3 bench/marches.py "$sortie" docs/balayage.md "$build/bench/courbes_balayage"
if command -v gnuplot >/dev/null; then
  gnuplot -e "dossier='$build/bench/courbes_balayage'; sortie='docs/balayage.png'" bench/trace_balayage.gp
fi
