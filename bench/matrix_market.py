"""The time to read a dense Matrix Market array file: the library's reader
(bench/lecture_mm) against scipy.io.mmread, best of several runs each.

    /usr/bin/python3 bench/matrix_market.py <lecture_mm> [order] [runs]

The file is written once by scipy.io.mmwrite (17 significant digits a
value), in a temporary directory.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy
import scipy.io

programme = sys.argv[1]
n = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
essais = int(sys.argv[3]) if len(sys.argv) > 3 else 5

with tempfile.TemporaryDirectory() as dossier:
    chemin = os.path.join(dossier, f"dense_{n}.mtx")
    scipy.io.mmwrite(chemin, np.random.default_rng(1).standard_normal((n, n)))
    print(f"{chemin}: {os.path.getsize(chemin) / 1e6:.1f} MB, {n} x {n}")
    subprocess.run([programme, chemin, str(essais)], check=True)
    meilleur = None
    for _ in range(essais):
        debut = time.perf_counter()
        scipy.io.mmread(chemin)
        duree = time.perf_counter() - debut
        meilleur = duree if meilleur is None else min(meilleur, duree)
    print(f"scipy {scipy.__version__} mmread: best of {essais}: {meilleur:.3f} s")
