#!/usr/bin/env python3
"""numpy's solve, inv, det, cholesky and products timed, best of three after
one warm-up, at one order: run it with and without libsolveurs_lapack
preloaded, at the same thread count, to compare with numpy on its own BLAS.

  LD_PRELOAD=build/libsolveurs_lapack.so SOLVEURS_NUM_THREADS=1 /usr/bin/python3 bench/numpy_lapack.py 2000
  OPENBLAS_NUM_THREADS=1 /usr/bin/python3 bench/numpy_lapack.py 2000
"""
import os
import sys
import time

# numpy's OpenBLAS on the kernel it picks for this processor: a forced one
# in the environment is set aside before numpy loads it.
os.environ.pop("OPENBLAS_CORETYPE", None)
os.environ.pop("OPENBLAS_L2_SIZE", None)

import numpy as np  # noqa: E402


def meilleur(f):
    f()
    temps = []
    for _ in range(3):
        t0 = time.perf_counter()
        f()
        temps.append(time.perf_counter() - t0)
    return min(temps) * 1e3


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
    rng = np.random.default_rng(3)
    a = rng.random((n, n)) + n * np.eye(n)
    b = rng.random((n, 1))
    s = a @ a.T
    mesures = {
        "solve": lambda: np.linalg.solve(a, b),
        "inv": lambda: np.linalg.inv(a),
        "slogdet": lambda: np.linalg.slogdet(a),
        "cholesky": lambda: np.linalg.cholesky(s),
        "a @ a": lambda: a @ a,
        "a @ a.T": lambda: a @ a.T,
    }
    print(" ".join(f"{nom} {meilleur(f):.1f}" for nom, f in mesures.items()) + f"  (ms, n = {n})")


if __name__ == "__main__":
    main()
