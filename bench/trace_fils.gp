# GFlop/s against the thread count at n = 4000 (bench/lancer_fils.sh).
# Columns of the data: operation, threads, solveurs GFlop/s, OpenBLAS GFlop/s.
set terminal pngcairo size 900,560
set output sortie
set title "n = 4000: GFlop/s against the thread count"
set xlabel "threads"
set ylabel "GFlop/s"
set key top left
set grid
plot entree using 2:(stringcolumn(1) eq "multiply" ? $3 : 1/0) with linespoints title "multiply (solveurs)", \
     entree using 2:(stringcolumn(1) eq "multiply" ? $4 : 1/0) with linespoints title "dgemm (OpenBLAS)", \
     entree using 2:(stringcolumn(1) eq "resolutionLU" ? $3 : 1/0) with linespoints title "resolutionLU (solveurs)", \
     entree using 2:(stringcolumn(1) eq "resolutionLU" ? $4 : 1/0) with linespoints title "dgesv (OpenBLAS)"
