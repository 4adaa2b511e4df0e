# GFlop/s against order, one panel per operation, one line per implementation.
# gnuplot -e "dossier='DIR'; sortie='FILE.png'" bench/trace.gp
set terminal pngcairo size 1500,1000 font ",10"
set output sortie
set multiplot layout 3,3 title "solveurs: GFlop/s against order (one core)"
set key top left
set xlabel "n"
set ylabel "GFlop/s"
set logscale x
set grid
ops = "FactLU resolutionLU Cholesky ResolutionCholesky inverse ResolutionGauss solinf solsup multiply"
do for [op in ops] {
  set title op
  f = dossier."/".op.".dat"
  plot f using 1:2 with linespoints title "ref", \
       f using 1:3 with linespoints title "lib", \
       f using 1:4 with linespoints title "OpenBLAS", \
       f using 1:5 with linespoints title "Eigen"
}
unset multiplot
