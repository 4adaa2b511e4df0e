# Time per n^3 against order, one panel per operation (bench/balayage.sh).
# gnuplot -e "dossier='DIR'; sortie='FILE.png'" bench/trace_balayage.gp
set terminal pngcairo size 1800,1200 font ",10"
set output sortie
set multiplot layout 3,4 title "solveurs: time / n^3 against n, one core (the triangular solves: time / n^2)"
set xlabel "n"
set logscale x
set grid
unset key
ops = "multiply FactLU resolutionLU FactLUPivot resolutionLUPivot inverse inversePivot Cholesky ResolutionCholesky ResolutionGauss solinf solsup"
do for [op in ops] {
  set title op
  f = dossier."/".op.".dat"
  if (op eq "solinf" || op eq "solsup") {
    set ylabel "ns / n^2"
    plot f using 1:($2 / $1**2 * 1e9) with points pt 7 ps 0.4
  } else {
    set ylabel "ns / n^3"
    plot f using 1:3 with points pt 7 ps 0.4
  }
}
unset multiplot
