"""solveurs tests, threads and fork under numpy (Debian's python3-numpy).

    numpy_fork.py <libsolveurs_lapack.so>

Runs numpy with the library preloaded and four threads asked for: one
product and one solve in the parent (the threads' team made), then a
multiprocessing pool of two forked workers doing the same. The pool must
return within its time limit, with the parent's bytes; the parent's own
calls after it too.
"""
import os
import subprocess
import sys

ENFANT = r"""
import multiprocessing as mp
import sys
import numpy as np

rng = np.random.default_rng(7)
A = rng.standard_normal((600, 600))
B = rng.standard_normal((600, 50))

def calculs(_):
    return ((A @ A).tobytes(), np.linalg.solve(A, B).tobytes(), np.linalg.inv(A).tobytes())

avant = calculs(0)
with mp.get_context("fork").Pool(2) as pool:
    res = pool.map_async(calculs, range(4)).get(timeout=120)
ok = all(r == avant for r in res) and calculs(0) == avant
print("same bytes in the children" if ok else "children differ")
sys.exit(0 if ok else 1)
"""


def main():
    bibliotheque = sys.argv[1]
    env = dict(os.environ, LD_PRELOAD=bibliotheque, SOLVEURS_NUM_THREADS="4", OPENBLAS_NUM_THREADS="1")
    try:
        p = subprocess.run([sys.executable, "-c", ENFANT], env=env, capture_output=True, text=True, timeout=200)
    except subprocess.TimeoutExpired:
        print("the forked workers did not return")
        return 1
    sys.stdout.write(p.stdout)
    sys.stderr.write(p.stderr)
    if p.returncode != 0:
        print(f"exit status {p.returncode}")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
