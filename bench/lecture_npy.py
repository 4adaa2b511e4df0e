#!/usr/bin/env python3
"""A float64 .npy file read by the library (bench/lecture_npy.cpp) and by
numpy's np.load, in C order and in Fortran order, the file's pages in the
system's cache. Two figures each, in ms:

- fresh: the best, over `runs` processes, of the first read in a process,
  the matrix's memory new (its pages faulted in by the read);
- again: the best of `runs` reads after a first one in the same process,
  with whatever memory the allocator hands back;
- kept: the library's "again" with glibc told to keep its freed pages
  (MALLOC_TRIM_THRESHOLD_), so that no page is faulted in: the read alone.

  /usr/bin/python3 bench/lecture_npy.py build/bench/lecture_npy [n] [runs]

n is the order (2000 by default), runs 20 by default.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

# numpy in a process of its own: its code warmed on a small file, then the
# file read `runs` times; the first time, then the others'.
NUMPY = """
import sys, time
import numpy as np
petit, chemin, essais = sys.argv[1], sys.argv[2], int(sys.argv[3])
np.load(petit)
temps = []
for _ in range(essais):
    t0 = time.perf_counter()
    a = np.load(chemin)
    temps.append((time.perf_counter() - t0) * 1e3)
    del a
print("first %.3f best %.3f" % (temps[0], min(temps[1:]) if essais > 1 else temps[0]))
"""


def mesures(commande, env=None):
    champs = subprocess.run(commande, capture_output=True, text=True, check=True, env=env).stdout.split()
    return {champs[i]: float(champs[i + 1]) for i in range(0, len(champs), 2)}


def main():
    programme = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    essais = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    a = np.random.default_rng(5).standard_normal((n, n))
    with tempfile.TemporaryDirectory() as dossier:
        petit = os.path.join(dossier, "petit.npy")
        np.save(petit, np.zeros(3))
        for ordre, tableau in (("C", a), ("Fortran", np.asfortranarray(a))):
            chemin = os.path.join(dossier, f"{ordre}.npy")
            np.save(chemin, tableau)
            numpy_py = [sys.executable, "-c", NUMPY, petit, chemin]
            nous = [programme, chemin]
            neuf_np = min(mesures(numpy_py + ["1"])["first"] for _ in range(essais))
            neuf_nous = min(mesures(nous + ["1"])["first"] for _ in range(essais))
            encore_np = mesures(numpy_py + [str(essais + 1)])["best"]
            encore_nous = mesures(nous + [str(essais + 1)])["best"]
            garde = mesures(nous + [str(essais + 1)], dict(os.environ, MALLOC_TRIM_THRESHOLD_="4294967296"))["best"]
            print(f"{n}x{n} float64, {ordre} order (ms): fresh: solveurs {neuf_nous:.2f}, numpy {neuf_np:.2f}; "
                  f"again: solveurs {encore_nous:.2f}, numpy {encore_np:.2f}; kept: solveurs {garde:.2f}")


if __name__ == "__main__":
    main()
