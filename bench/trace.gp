# GFlop/s against order, one panel per operation and input, one line per
# implementation; the panels are those of series.txt (bench/tableau.py).
# gnuplot -e "dossier='DIR'; sortie='FILE.png'" bench/trace.gp
set terminal pngcairo size 2100,1500 font ",10"
set output sortie
series = system("cat ".dossier."/series.txt")
set multiplot layout 4,6 title "solveurs: GFlop/s against order (one core); panel: operation_input"
set key top left
set xlabel "n"
set ylabel "GFlop/s"
set logscale x
set grid
do for [s in series] {
  set title s noenhanced
  f = dossier."/".s.".dat"
  plot f using 1:2 with linespoints title "ref", \
       f using 1:3 with linespoints title "lib", \
       f using 1:4 with linespoints title "OpenBLAS", \
       f using 1:5 with linespoints title "Eigen"
}
unset multiplot
