"""solveurs tests, the LAPACK interface under numpy (Debian's python3-numpy).

    numpy_bits.py <libsolveurs_lapack.so> <working directory>

Runs the same computations in processes of their own: numpy as installed
(the system's BLAS and LAPACK), then with the library preloaded at
SOLVEURS_NUM_THREADS 1, 2, 5 and 0 (every processor), and at 0 on the
portable kernels. With the library, every result must have the same bytes
in every run (OPENBLAS_NUM_THREADS and OMP_NUM_THREADS, not the library's,
set differently in each), and residuals like numpy's own: within a small
factor of those of the run without it (or of n * eps). One more run, with
the dynamic linker's bindings recorded, shows that numpy calls the
library's routines: dgesv_ (solve, inv), dgetrf_ (det), dpotrf_
(cholesky), cblas_dgemm (matrix @ matrix), cblas_dgemv (matrix @ vector),
cblas_dsyrk (A @ A.T).
"""
import glob
import os
import subprocess
import sys

ORDRES = [3, 64, 130, 300, 600]
EPS = 2.0 ** -52


def donnees(np):
    rng = np.random.default_rng(20261224)
    cas = []
    for n in ORDRES:
        A = rng.standard_normal((n, n))
        b = rng.standard_normal(n)
        B = rng.standard_normal((n, 7))
        C = rng.standard_normal((n, n + 5))
        K = rng.standard_normal((n, n // 2 + 1))
        cas.append((n, A, b, B, C, K))
    return cas


def calculs(np, cas, S_par_n):
    r = {}
    for (n, A, b, B, C, K) in cas:
        S = S_par_n[n]
        r[f"solve_vec_{n}"] = np.linalg.solve(A, b)
        r[f"solve_mat_{n}"] = np.linalg.solve(A, B)
        r[f"inv_{n}"] = np.linalg.inv(A)
        r[f"det_{n}"] = np.array([np.linalg.det(A / np.sqrt(n))])  # scaled: no overflow at 600
        r[f"cholesky_{n}"] = np.linalg.cholesky(S)
        r[f"matmat_{n}"] = A @ C
        r[f"matmat_T_{n}"] = A.T @ C
        r[f"matvec_{n}"] = A @ b
        r[f"vecmat_{n}"] = b @ A
        r[f"syrk_{n}"] = K @ K.T
        r[f"syrk_T_{n}"] = K.T @ K
    return r


def enfant(sortie):
    import numpy as np
    preload = os.environ.get("LD_PRELOAD", "")
    with open("/proc/self/maps") as f:
        charge = "libsolveurs_lapack" in f.read()
    if charge != bool(preload):
        print(f"libsolveurs_lapack mapped: {charge}, LD_PRELOAD={preload!r}", file=sys.stderr)
        sys.exit(1)
    cas = donnees(np)
    # The positive definite matrices, built once without the library and
    # read from a file, so that every run factors the same bytes.
    S_par_n = dict(np.load(os.path.join(os.path.dirname(sortie), "spd.npz")).items())
    S_par_n = {int(k[1:]): v for k, v in S_par_n.items()}
    r = calculs(np, cas, S_par_n)
    np.savez(sortie, **r)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--child":
        enfant(sys.argv[2])
        return 0
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    import numpy as np
    bibliotheque, repertoire = sys.argv[1], sys.argv[2]
    os.makedirs(repertoire, exist_ok=True)
    cas = donnees(np)
    spd = {}
    for (n, A, b, B, C, K) in cas:
        G = np.random.default_rng(n).standard_normal((n, n))
        spd[f"n{n}"] = G @ G.T / n + np.eye(n)
    np.savez(os.path.join(repertoire, "spd.npz"), **spd)
    S_par_n = {int(k[1:]): v for k, v in spd.items()}

    base = {k: v for k, v in os.environ.items()
            if k not in ("LD_PRELOAD", "SOLVEURS_NUM_THREADS", "SOLVEURS_ISA", "LD_DEBUG", "LD_DEBUG_OUTPUT")}

    def lancer(nom, env):
        sortie = os.path.join(repertoire, nom + ".npz")
        p = subprocess.run([sys.executable, os.path.abspath(__file__), "--child", sortie],
                           env=env, capture_output=True, text=True, timeout=120)
        if p.returncode != 0:
            print(f"{nom}: exit status {p.returncode}\n{p.stdout}{p.stderr}")
            sys.exit(1)
        with np.load(sortie) as f:
            r = {k: f[k] for k in f.files}
        os.remove(sortie)  # several megabytes a run
        return r

    systeme = lancer("systeme", dict(base))
    executions = {}
    for nom, fils, isa, autres in [("fils1", "1", None, ("1", "1")), ("fils2", "2", None, ("7", "3")),
                                   ("fils5", "5", None, ("2", "8")), ("fils0", "0", None, ("1", "2")),
                                   ("fils0_portable", "0", "portable", ("4", "1"))]:
        env = dict(base, LD_PRELOAD=bibliotheque, SOLVEURS_NUM_THREADS=fils,
                   OPENBLAS_NUM_THREADS=autres[0], OMP_NUM_THREADS=autres[1])
        if isa:
            env["SOLVEURS_ISA"] = isa
        executions[nom] = lancer(nom, env)

    echecs = []
    premier = executions["fils1"]
    for nom, r in executions.items():
        for cle, v in premier.items():
            w = r[cle]
            if v.shape != w.shape or v.tobytes() != w.tobytes():
                echecs.append(f"{cle}: {nom} has other bytes than SOLVEURS_NUM_THREADS=1")

    # Residuals, computed here (numpy without the library).
    def norme(x):
        return float(np.linalg.norm(x))

    def residus(r):
        out = {}
        for (n, A, b, B, C, K) in cas:
            S = S_par_n[n]
            nA = norme(A)
            out[f"solve_vec_{n}"] = norme(A @ r[f"solve_vec_{n}"] - b) / (nA * norme(r[f"solve_vec_{n}"]))
            out[f"solve_mat_{n}"] = norme(A @ r[f"solve_mat_{n}"] - B) / (nA * norme(r[f"solve_mat_{n}"]))
            Ai = r[f"inv_{n}"]
            out[f"inv_{n}"] = norme(A @ Ai - np.eye(n)) / (nA * norme(Ai))
            L = r[f"cholesky_{n}"]
            out[f"cholesky_{n}"] = norme(L @ L.T - S) / norme(S)
            if np.any(np.triu(L, 1) != 0):
                out[f"cholesky_{n}_upper"] = 1.0
            out[f"matmat_{n}"] = norme(r[f"matmat_{n}"] - systeme[f"matmat_{n}"]) / (nA * norme(C))
            out[f"matmat_T_{n}"] = norme(r[f"matmat_T_{n}"] - systeme[f"matmat_T_{n}"]) / (nA * norme(C))
            out[f"matvec_{n}"] = norme(r[f"matvec_{n}"] - systeme[f"matvec_{n}"]) / (nA * norme(b))
            out[f"vecmat_{n}"] = norme(r[f"vecmat_{n}"] - systeme[f"vecmat_{n}"]) / (nA * norme(b))
            out[f"syrk_{n}"] = norme(r[f"syrk_{n}"] - systeme[f"syrk_{n}"]) / norme(K) ** 2
            out[f"syrk_T_{n}"] = norme(r[f"syrk_T_{n}"] - systeme[f"syrk_T_{n}"]) / norme(K) ** 2
            # det: its relative difference from numpy's, against the
            # condition number's bound.
            d, d0 = r[f"det_{n}"][0], systeme[f"det_{n}"][0]
            out[f"det_{n}"] = abs(d - d0) / abs(d0) / np.linalg.cond(A)
            if not np.isfinite(d):
                out[f"det_{n}"] = float("inf")
        return out

    ceux_de_numpy = residus(systeme)
    les_notres = residus(premier)
    pire = 0.0
    for cle, v in les_notres.items():
        n = int(cle.split("_")[-1]) if cle.split("_")[-1].isdigit() else int(cle.split("_")[-2])
        plancher = n * EPS
        # The products and det are compared with numpy's own result: their
        # "residual" is the difference, bounded by n * eps.
        reference = ceux_de_numpy.get(cle, 0.0)
        borne = 10.0 * max(reference, plancher)
        pire = max(pire, v / max(reference, plancher))
        if not (v <= borne):
            echecs.append(f"{cle}: relative residual {v:.3e}, numpy's {reference:.3e} (bound {borne:.3e})")

    # Which routines numpy reached: the bindings of one more run.
    env = dict(base, LD_PRELOAD=bibliotheque, SOLVEURS_NUM_THREADS="2", LD_DEBUG="bindings",
               LD_DEBUG_OUTPUT=os.path.join(repertoire, "liaisons"))
    for f in glob.glob(os.path.join(repertoire, "liaisons.*")):
        os.remove(f)
    lancer("liaisons", env)
    liaisons = ""
    for f in glob.glob(os.path.join(repertoire, "liaisons.*")):
        with open(f, errors="replace") as g:
            liaisons += g.read()
    nom_biblio = os.path.basename(bibliotheque)
    for s in ["dgesv_", "dgetrf_", "dpotrf_", "cblas_dgemm", "cblas_dgemv", "cblas_dsyrk"]:
        lignes = [l for l in liaisons.splitlines() if f"normal symbol `{s}'" in l]
        if not any(f"/{nom_biblio} " in l or f" {nom_biblio} " in l for l in lignes):
            echecs.append(f"{s}: never bound to {nom_biblio} (numpy did not call the library's)")
        for l in lignes:
            if nom_biblio not in l.split(" to ")[-1]:
                echecs.append(f"{s} bound elsewhere: {l.strip()}")

    if echecs:
        print("\n".join(echecs))
        return 1
    print(f"numpy: {len(premier)} results, the same bytes at SOLVEURS_NUM_THREADS 1, 2, 5, 0 and 0 on the "
          f"portable kernels; residuals at most {pire:.2f} times numpy's own (or n*eps); "
          f"dgesv_, dgetrf_, dpotrf_, cblas_dgemm, cblas_dgemv, cblas_dsyrk bound to {nom_biblio}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
