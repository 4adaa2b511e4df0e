# GFlop/s against the thread count at one order (bench/lancer_fils.sh):
#   gnuplot -e "entree='docs/fils.dat'; sortie='docs/fils.png'; ordre=4000; fils='1 2 4 8 14'" bench/trace_fils.gp
# Columns of the data: operation, threads, solveurs and OpenBLAS GFlop/s from
# the best time, then the same from the median; the plot shows the best.
# One colour an operation: solid for solveurs, dashed for OpenBLAS.
set terminal pngcairo size 960,600
set output sortie
set title sprintf("n = %d: GFlop/s against the thread count (best of the calls)", ordre)
set xlabel "threads"
set ylabel "GFlop/s"
set logscale x 2
set xtics ()
do for [t in fils] { set xtics add (t t + 0) }
set key top left
set grid
set yrange [0:*]
ops = "multiply FactLU FactLUPivot Cholesky"
pairs = "dgemm dgetrf dgetrf dpotrf"
plot for [i = 1:words(ops)] entree using 2:(stringcolumn(1) eq word(ops, i) ? $3 : 1/0) \
         with linespoints lc i lw 2 pt 7 dt 1 title word(ops, i) . " (solveurs)", \
     for [i = 1:words(ops)] entree using 2:(stringcolumn(1) eq word(ops, i) ? $4 : 1/0) \
         with linespoints lc i lw 2 pt 6 dt 2 title word(pairs, i) . " (OpenBLAS, " . word(ops, i) . ")"
