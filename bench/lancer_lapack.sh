#!/usr/bin/env bash
# Each routine of libsolveurs_lapack against OpenBLAS's at the same thread
# count, on one thread and on every core but one: writes docs/bench_lapack.md.
#   bench/lancer_lapack.sh [build-dir]
# Needs OpenBLAS (bench/installer_pairs.sh) and Google Benchmark for the
# benchmark directory to be configured.
#
# Settings, from the environment (defaults: the full run):
#   ORDRES=200,1000,4000   orders
#   FILS=<cores - 1>       the many-thread count ("every core but one")
#   REPETITIONS=           timed calls per measure, after one warm-up (empty:
#                          21 at n <= 300, 7 up to 1500, 3 beyond)
#   ROUTINES=              comma-separated names (dgemm_,dgetrf_), all if empty
#   PAUSE=250              ms between the two sides' calls
#   OPENBLAS=/usr/lib/x86_64-linux-gnu/openblas-pthread/libopenblas.so.0
#   SORTIE=docs            where bench_lapack.md goes
#   JOBS=<cores>           parallel jobs of the build
# A quick run, say: ORDRES=100,200 SORTIE=/tmp bench/lancer_lapack.sh /tmp/bb
set -euo pipefail
cd "$(dirname "$0")/.."
# OpenBLAS on the kernel it picks for this processor, as its users get it:
# a forced kernel (OPENBLAS_CORETYPE) or cache size (OPENBLAS_L2_SIZE) in
# the environment is set aside. The library reads neither.
unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE
build=${1:-build}
coeurs=$(nproc)
tous=${FILS:-$(( coeurs > 1 ? coeurs - 1 : 1 ))}   # every core but one
fils=1
[ "$tous" -gt 1 ] && fils="1,$tous"
openblas=${OPENBLAS:-/usr/lib/x86_64-linux-gnu/openblas-pthread/libopenblas.so.0}
dossier=${SORTIE:-docs}

[ -e "$openblas" ] || { echo "lancer_lapack.sh: no OpenBLAS at $openblas (bench/installer_pairs.sh)" >&2; exit 1; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
if ! cmake --build "$build" -j "${JOBS:-$coeurs}" --target bench_lapack >/dev/null; then
  echo "lancer_lapack.sh: bench_lapack not built (it needs the shared solveurs_lapack and Google Benchmark)" >&2
  exit 1
fi

arguments=(--openblas "$openblas" --ordres "${ORDRES:-200,1000,4000}" --fils "$fils")
[ -n "${REPETITIONS:-}" ] && arguments+=(--repetitions "$REPETITIONS")
[ -n "${ROUTINES:-}" ] && arguments+=(--routines "$ROUTINES")
[ -n "${PAUSE:-}" ] && arguments+=(--pause "$PAUSE")

mkdir -p "$dossier"
sortie=$dossier/bench_lapack.md
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
# OpenBLAS starts no more threads than the largest count asked.
OPENBLAS_NUM_THREADS=$tous "$build/bench/bench_lapack" "${arguments[@]}" > "$tmp"
modele=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
{
  echo "Each routine of libsolveurs_lapack against OpenBLAS's on 1 and $tous threads of $coeurs cores${modele:+ ($modele)}."
  echo
  cat "$tmp"
} > "$sortie"
cat "$sortie"
