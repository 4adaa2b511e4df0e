#!/usr/bin/env bash
# Installs the optional peers of the benchmark, the plotting tool and the
# load generator of bench/lancer_fils.sh.
set -euo pipefail
apt-get update
apt-get install -y libopenblas-dev liblapacke-dev libeigen3-dev gnuplot-nox hyperfine stress-ng
