#!/usr/bin/env bash
# Every core against OpenBLAS at the same thread count, and the memory of
# each call; writes docs/bench_fils.md, docs/fils.dat and docs/fils.png.
#   bench/lancer_fils.sh [build-dir]
# Needs OpenBLAS (bench/installer_pairs.sh); gnuplot for the plot.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j --target bench_fils memoire >/dev/null
coeurs=$(nproc)
tous=$(( coeurs > 1 ? coeurs - 1 : 1 ))   # every core but one
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Both sides over the same operations, orders and thread counts, each in a
# process of its own (OpenBLAS kept to one thread in ours).
mesurer() {  # mesurer <out-prefix> <bench_fils arguments...>
  local out=$1; shift
  OPENBLAS_NUM_THREADS=1 "$build/bench/bench_fils" --cote nous "$@" > "$out.nous"
  OPENBLAS_NUM_THREADS=$coeurs "$build/bench/bench_fils" --cote eux "$@" > "$out.eux"
}
joindre() {  # the two sides, line by line: op|input|n|threads|ours|theirs
  paste -d'|' "$1.nous" <(cut -d'|' -f5 "$1.eux")
}

mesurer "$tmp/table" --fils "1,$tous" --ordres 500,1000,2000,4000 --repetitions 3
sortie=docs/bench_fils.md
{
  echo "Wall time in ms, best of 3, on $tous threads of $coeurs cores and on one, OpenBLAS at the"
  echo "same count; OpenBLAS/solveurs is at least 1 where we are as fast."
  echo
  echo "| operation | input | n | threads | solveurs ms | OpenBLAS ms | OpenBLAS/solveurs |"
  echo "|---|---|---:|---:|---:|---:|---:|"
  joindre "$tmp/table" | awk -F'|' '{ printf "| %s | %s | %d | %d | %.1f | %.1f | %.2f |\n", $1, $2, $3, $4, $5, $6, $6 / $5 }'
  echo
  echo "Memory of one call at n = 3000 (MiB): A itself, the peak beyond what the process held before"
  echo "the call, and what it still holds once the result is released."
  echo
  echo "| operation | n | threads | A | peak | retained |"
  echo "|---|---:|---:|---:|---:|---:|"
  for op in Cholesky ResolutionCholesky resolutionLU resolutionLUPivot multiply ResolutionGauss FactLU \
            FactLUPivot inverse inversePivot; do
    for t in 1 "$tous"; do "$build/bench/memoire" "$op" 3000 "$t"; done
  done
} > "$sortie"
cat "$sortie"

# Scaling at n = 4000: GFlop/s against the thread count, for both sides.
liste=1
for t in 2 4 8 "$tous"; do if [ "$t" -lt "$tous" ] || [ "$t" = "$tous" ]; then [ "$t" -gt 1 ] && liste="$liste,$t"; fi; done
liste=$(echo "$liste" | tr ',' '\n' | awk '!vu[$0]++' | paste -sd,)
mesurer "$tmp/echelle" --fils "$liste" --ordres 4000 --repetitions 2 --operations multiply,resolutionLU
joindre "$tmp/echelle" | awk -F'|' '$2 == "dense" {
    n = $3 + 0; f = ($1 == "multiply") ? 2 * n^3 : 2 * n^3 / 3 + 2 * n^2;
    printf "%s %d %.2f %.2f\n", $1, $4, f / ($5 * 1e6), f / ($6 * 1e6) }' > docs/fils.dat
cat docs/fils.dat
if command -v gnuplot >/dev/null; then
  gnuplot -e "entree='docs/fils.dat'; sortie='docs/fils.png'" bench/trace_fils.gp
fi
