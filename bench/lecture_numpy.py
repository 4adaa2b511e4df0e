#!/usr/bin/env python3
"""numpy's and scipy's readers on the files bench_lecture wrote: the best of
several reads, one line per measure (format, order, seconds), as
bench_lecture prints its own.
    lecture_numpy.py DIR 1000,2000 [repetitions]"""
import sys
import time

import numpy as np

try:
    import scipy.io
except ImportError:
    scipy = None


def meilleur(lire, repetitions):
    mieux = None
    for _ in range(repetitions):
        debut = time.perf_counter()
        lire()
        s = time.perf_counter() - debut
        mieux = s if mieux is None else min(mieux, s)
    return mieux


def main():
    dossier, ordres = sys.argv[1], [int(n) for n in sys.argv[2].split(",")]
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    for n in ordres:
        base = f"{dossier}/a{n}"
        # The text's first line is "columns rows": skipped, the rows are numpy's.
        lecteurs = [("numpy.loadtxt", lambda: np.loadtxt(base + ".mat", skiprows=1)),
                    ("numpy.load", lambda: np.load(base + ".npy"))]
        if scipy is not None:
            lecteurs.append(("scipy.io.mmread", lambda: scipy.io.mmread(base + ".mtx")))
        for nom, lire in lecteurs:
            print(f"{nom} {n} {meilleur(lire, repetitions):.4f}", flush=True)


if __name__ == "__main__":
    main()
