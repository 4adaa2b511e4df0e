#!/usr/bin/env bash
# Reading a matrix file in each format, against numpy's and scipy's readers
# on the very same files: writes docs/bench_lecture.md.
#   bench/lancer_lecture.sh [build-dir]
# Settings, from the environment: ORDRES=1000,2000, REPETITIONS=5,
# COEUR=2 (the core both sides run on), SORTIE=docs.
# numpy (Debian's python3-numpy) is needed; scipy (python3-scipy) for the
# Matrix Market row.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
ordres=${ORDRES:-1000,2000}
repetitions=${REPETITIONS:-5}
coeur=${COEUR:-2}
sortie=${SORTIE:-docs}
python=/usr/bin/python3
[ -x "$python" ] || python=python3

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_lecture >/dev/null
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT

taskset -c "$coeur" "$build/bench/bench_lecture" --dossier "$dossier" --ordres "$ordres" \
  --repetitions "$repetitions" > "$dossier/solveurs.txt"
taskset -c "$coeur" "$python" bench/lecture_numpy.py "$dossier" "$ordres" "$repetitions" > "$dossier/pairs.txt"

{
  echo "Reading one n × n matrix of 17-digit numbers, best of $repetitions reads, one core"
  echo "(\`taskset -c $coeur\`), every reader on the same file; peak memory of one read in a process"
  echo "of its own (the resident high-water mark from where the read began). Command:"
  echo "\`ORDRES=$ordres bench/lancer_lecture.sh\`."
  echo
  echo "| format | n | solveurs s | peer | peer s | peer / solveurs | solveurs peak MiB | matrix MiB |"
  echo "|---|---:|---:|---|---:|---:|---:|---:|"
  "$python" - "$dossier/solveurs.txt" "$dossier/pairs.txt" <<'FIN'
import sys
pairs = {}
for ligne in open(sys.argv[2]):
    nom, n, s = ligne.split()
    pairs[(nom, n)] = float(s)
pair = {"texte": "numpy.loadtxt", "loadFromFile": "numpy.loadtxt", "npy": "numpy.load",
        "matrix-market": "scipy.io.mmread"}
for ligne in open(sys.argv[1]):
    fmt, n, s, pic, mib = ligne.split()
    p = pairs.get((pair[fmt], n))
    print("| %s | %s | %.3f | %s | %s | %s | %s | %s |" % (
        fmt, n, float(s), pair[fmt] if p else "", "%.3f" % p if p else "",
        "%.1f" % (p / float(s)) if p else "", pic, mib))
FIN
} > "$sortie/bench_lecture.md"
cat "$sortie/bench_lecture.md"
