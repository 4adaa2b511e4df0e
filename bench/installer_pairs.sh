#!/usr/bin/env bash
# Installs the optional peers of the benchmark and the plotting tool.
set -euo pipefail
apt-get update
apt-get install -y libopenblas-dev liblapacke-dev libeigen3-dev gnuplot-nox hyperfine
