#!/usr/bin/env bash
# Every core against OpenBLAS at the same thread count: wall times (best and
# median), parallel efficiency, the same under a competing load, the scaling
# at one order, and the memory of each call. Writes docs/bench_fils.md,
# docs/fils.dat and docs/fils.png.
#   bench/lancer_fils.sh [build-dir]
# Needs OpenBLAS and stress-ng (bench/installer_pairs.sh; without stress-ng,
# shell loops make the load); gnuplot for the plot.
#
# Settings, from the environment (defaults: the full run):
#   ORDRES=1000,2000,4000,8000  orders of the tables
#   REPETITIONS=3               timed calls per measure, after one warm-up
#   OPERATIONS=                 comma-separated names, every operation if empty
#   FILS=<cores - 1>            the many-thread count ("every core but one")
#   CHARGE=1                    0: no table under load
#   CHARGE_BOUCLES=<cores / 2>  busy loops of the load
#   ORDRES_CHARGE=<ORDRES>      orders of the table under load
#   ORDRES_UN_FIL=<ORDRES>      orders of the main table also timed on one thread
#   ECHELLE=1                   0: no scaling run (docs/fils.dat and .png kept)
#   ORDRE_ECHELLE=4000          order of the scaling run
#   FILS_ECHELLE=1,2,4,..,FILS  its thread counts
#   MEMOIRE=1                   0: no memory table
#   ORDRE_MEMOIRE=3000          order of the memory table
#   SORTIE=docs                 where the three files go
#   JOBS=<cores>                parallel jobs of the build
# A quick run, say: ORDRES=300 REPETITIONS=2 CHARGE=0 ECHELLE=0 bench/lancer_fils.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# OpenBLAS on the kernel it picks for this processor, as its users get it:
# a forced kernel (OPENBLAS_CORETYPE) or cache size (OPENBLAS_L2_SIZE) in
# the environment is set aside. The library reads neither.
unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE
build=${1:-build}
coeurs=$(nproc)
tous=${FILS:-$(( coeurs > 1 ? coeurs - 1 : 1 ))}   # every core but one
ordres=${ORDRES:-1000,2000,4000,8000}
ordres_charge=${ORDRES_CHARGE:-$ordres}
ordres_un_fil=${ORDRES_UN_FIL:-$ordres}
repetitions=${REPETITIONS:-3}
operations=${OPERATIONS:-}
avec_charge=${CHARGE:-1}
boucles=${CHARGE_BOUCLES:-$(( coeurs / 2 > 0 ? coeurs / 2 : 1 ))}
avec_echelle=${ECHELLE:-1}
ordre_echelle=${ORDRE_ECHELLE:-4000}
avec_memoire=${MEMOIRE:-1}
ordre_memoire=${ORDRE_MEMOIRE:-3000}
dossier=${SORTIE:-docs}
if [ -z "${FILS_ECHELLE:-}" ]; then   # 1, 2, 4, ... below the many-thread count, then that count
  FILS_ECHELLE=1
  for (( t = 2; t < tous; t *= 2 )); do FILS_ECHELLE="$FILS_ECHELLE,$t"; done
  [ "$tous" -gt 1 ] && FILS_ECHELLE="$FILS_ECHELLE,$tous"
fi
fils_table=1
[ "$tous" -gt 1 ] && fils_table="1,$tous"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${JOBS:-$coeurs}" --target bench_fils memoire >/dev/null
mkdir -p "$dossier"
tmp=$(mktemp -d)

# The competing load: each busy loop in a process group of its own, killed
# as a group, and told to end should this script die without its traps
# (parent-death signal; the shell loops also watch this script's pid).
charge=()
demarrer_charge() {
  local garde=()
  command -v setpriv >/dev/null && garde=(setpriv --pdeathsig TERM)
  set -m
  if command -v stress-ng >/dev/null; then
    "${garde[@]}" stress-ng --cpu "$boucles" --quiet &
    charge+=($!)
  else
    for (( i = 0; i < boucles; i++ )); do
      "${garde[@]}" sh -c "while kill -0 $$ 2>/dev/null; do :; done" &
      charge+=($!)
    done
  fi
  set +m
  sleep 1   # the load under way before the first timing
}
arreter_charge() {
  [ "${#charge[@]}" -gt 0 ] || return 0
  local p
  for p in "${charge[@]}"; do kill -TERM -- "-$p" 2>/dev/null || true; done
  for p in "${charge[@]}"; do wait "$p" 2>/dev/null || true; done
  charge=()
}
trap 'arreter_charge; rm -rf "$tmp"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Both sides over the same operations, orders and thread counts, each in a
# process of its own (OpenBLAS kept to one thread in ours).
mesurer() {  # mesurer <out-prefix> <thread counts> <bench_fils arguments...>
  local out=$1 fils=$2; shift 2
  local plus; plus=$(tr ',' '\n' <<< "$fils" | sort -n | tail -1)
  [ -n "$operations" ] && set -- --operations "$operations" "$@"   # a later --operations wins
  OPENBLAS_NUM_THREADS=1 "$build/bench/bench_fils" --cote nous --fils "$fils" "$@" > "$out.nous"
  OPENBLAS_NUM_THREADS=$plus "$build/bench/bench_fils" --cote eux --fils "$fils" "$@" > "$out.eux"
}
joindre() {  # the two sides, line by line: op|input|n|threads|ours best|ours median|theirs best|theirs median
  paste -d'|' "$1.nous" "$1.eux" | awk -F'|' -v OFS='|' '
    $1 != $7 || $2 != $8 || $3 != $9 || $4 != $10 { print "bench_fils: the two sides differ: " $0 > "/dev/stderr"; exit 1 }
    { print $1, $2, $3, $4, $5, $6, $11, $12 }'
}

echo "table: orders $ordres, threads $fils_table (one thread at $ordres_un_fil), $repetitions repetitions" >&2
if [ "$ordres_un_fil" = "$ordres" ] || [ "$tous" -le 1 ]; then
  mesurer "$tmp/table" "$fils_table" --ordres "$ordres" --repetitions "$repetitions"
else  # one thread first, at its orders, then every core but one at all of them
  mesurer "$tmp/un" 1 --ordres "$ordres_un_fil" --repetitions "$repetitions"
  mesurer "$tmp/tous" "$tous" --ordres "$ordres" --repetitions "$repetitions"
  for cote in nous eux; do cat "$tmp/un.$cote" "$tmp/tous.$cote" > "$tmp/table.$cote"; done
fi

if [ "$avec_charge" != 0 ]; then
  if command -v stress-ng >/dev/null; then quoi="stress-ng --cpu $boucles"; else quoi="$boucles shell busy loops"; fi
  echo "under load ($quoi): orders $ordres_charge, threads $fils_table" >&2
  demarrer_charge
  mesurer "$tmp/charge" "$fils_table" --ordres "$ordres_charge" --repetitions "$repetitions"
  arreter_charge
fi

if [ "$avec_echelle" != 0 ]; then
  echo "scaling: n = $ordre_echelle, threads $FILS_ECHELLE" >&2
  mesurer "$tmp/echelle" "$FILS_ECHELLE" --ordres "$ordre_echelle" --repetitions "$repetitions" \
    --operations FactLU,FactLUPivot,Cholesky,multiply
  {
    echo "# n = $ordre_echelle, GFlop/s from the best and the median of $repetitions calls"
    echo "# operation threads solveurs-best OpenBLAS-best solveurs-median OpenBLAS-median"
    joindre "$tmp/echelle" | awk -F'|' '{
      n = $3 + 0; f = ($1 == "multiply") ? 2 * n^3 : ($1 == "Cholesky") ? n^3 / 3 : 2 * n^3 / 3;
      printf "%s %d %.2f %.2f %.2f %.2f\n", $1, $4, f / ($5 * 1e6), f / ($7 * 1e6), f / ($6 * 1e6), f / ($8 * 1e6) }'
  } > "$dossier/fils.dat"
  if command -v gnuplot >/dev/null; then
    gnuplot -e "entree='$dossier/fils.dat'; sortie='$dossier/fils.png'; ordre=$ordre_echelle; fils='${FILS_ECHELLE//,/ }'" \
      bench/trace_fils.gp
  fi
fi

if [ "$avec_memoire" != 0 ]; then
  echo "memory: n = $ordre_memoire" >&2
  for op in Cholesky ResolutionCholesky resolutionLU resolutionLUPivot multiply ResolutionGauss FactLU \
            FactLUPivot inverse inversePivot; do
    for t in ${fils_table//,/ }; do "$build/bench/memoire" "$op" "$ordre_memoire" "$t"; done
  done > "$tmp/memoire"
fi

sortie=$dossier/bench_fils.md
modele=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
{
  echo "Wall time in ms of one call, best and median of $repetitions calls (after one warm-up), on $tous"
  echo "threads of $coeurs cores${modele:+ ($modele)} and on one, OpenBLAS at the same count, each side in a process of"
  echo "its own. OpenBLAS/solveurs is at least 1 where we are as fast; the efficiency T1/(p.Tp), on the"
  echo "best times, is that of the p = $tous threads against one thread of the same side."
  echo
  echo "| operation | input | n | threads | solveurs best | solveurs median | OpenBLAS best | OpenBLAS median | OpenBLAS/solveurs best | OpenBLAS/solveurs median | efficiency solveurs | efficiency OpenBLAS |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  joindre "$tmp/table" | awk -F'|' '{
    k = $1 SUBSEP $2 SUBSEP $3
    if ($4 == 1) { un[k] = $5; eux1[k] = $7; e = "| - | -" }
    else if (k in un) e = sprintf("| %.2f | %.2f", un[k] / ($4 * $5), eux1[k] / ($4 * $7))
    else e = "| | "
    printf "| %s | %s | %d | %d | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f %s |\n",
           $1, $2, $3, $4, $5, $6, $7, $8, $7 / $5, $8 / $6, e }'
  if [ "$avec_charge" != 0 ]; then
    echo
    echo "The same under a competing load on half the cores ($quoi, started before and stopped after"
    echo "both sides): wall time in ms, best and median of $repetitions calls, on p = $tous threads and on one."
    echo "\"p slower than 1\" compares our medians at p threads and at one (their ratio in brackets)."
    echo
    echo "| operation | input | n | solveurs p best | solveurs p median | solveurs 1 best | solveurs 1 median | OpenBLAS p best | OpenBLAS p median | OpenBLAS 1 best | OpenBLAS 1 median | OpenBLAS/solveurs p best | OpenBLAS/solveurs p median | solveurs p slower than 1 |"
    echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
    joindre "$tmp/charge" | awk -F'|' -v p="$tous" '{
      k = $1 SUBSEP $2 SUBSEP $3
      if ($4 == 1) { nb[k] = $5; nm[k] = $6; eb[k] = $7; em[k] = $8 }
      if ($4 == p && (k in nb)) {
        r = $6 / nm[k]
        printf "| %s | %s | %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f | %s (%.2f) |\n",
               $1, $2, $3, $5, $6, nb[k], nm[k], $7, $8, eb[k], em[k], $7 / $5, $8 / $6, (r > 1 ? "yes" : "no"), r
      } }'
  fi
  if [ "$avec_memoire" != 0 ]; then
    echo
    echo "Memory of one call at n = $ordre_memoire (MiB): A itself, the peak beyond what the process held before"
    echo "the call, and what it still holds once the result is released."
    echo
    echo "| operation | n | threads | A | peak | retained |"
    echo "|---|---:|---:|---:|---:|---:|"
    cat "$tmp/memoire"
  fi
  if [ "$avec_echelle" != 0 ]; then
    echo
    echo "GFlop/s against the thread count at n = $ordre_echelle (product 2n^3, LU 2n^3/3, Cholesky n^3/3"
    echo "flops): fils.dat, plotted in fils.png."
  fi
} > "$sortie"
cat "$sortie"
[ "$avec_echelle" != 0 ] && cat "$dossier/fils.dat"
exit 0
