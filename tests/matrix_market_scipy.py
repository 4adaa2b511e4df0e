"""solveurs tests: Matrix Market files against scipy's (Debian's python3-scipy).

    matrix_market_scipy.py <mm_outil> <working directory>

Files written by scipy.io.mmwrite (dense and sparse; general, symmetric,
skew-symmetric; real, integer, pattern) read by the library to scipy's own
values from scipy.io.mmread, bit for bit; and the library's files (array
and coordinate) read by scipy.io.mmread to the matrix written, bit for bit.
A sparse result is made dense by placing each entry in its cell, not by
adding it to a zero, so that -0.0 stays. Exits 77 (skipped) without scipy.
"""
import os
import subprocess
import sys

try:
    import numpy as np
    import scipy.io
    import scipy.sparse
except ImportError as e:
    print(f"skipped: {e} (apt-get install python3-scipy)")
    sys.exit(77)

OUTIL = sys.argv[1]
DOSSIER = sys.argv[2]
os.makedirs(DOSSIER, exist_ok=True)
rng = np.random.default_rng(20261230)
echecs = []


def ecrire_brut(chemin, a):
    with open(chemin, "wb") as f:
        np.array(a.shape, dtype=np.int64).tofile(f)
        np.asarray(a, dtype=np.float64).ravel(order="F").tofile(f)


def lire_brut(chemin):
    with open(chemin, "rb") as f:
        lignes, colonnes = np.fromfile(f, dtype=np.int64, count=2)
        cases = np.fromfile(f, dtype=np.float64)
    return cases.reshape((lignes, colonnes), order="F")


def dense(objet):
    if scipy.sparse.issparse(objet):
        coo = objet.tocoo()
        a = np.zeros(coo.shape)
        a[coo.row, coo.col] = coo.data
        return a
    return np.asarray(objet, dtype=np.float64)


def memes_bits(nom, a, b):
    if a.shape != b.shape:
        echecs.append(f"{nom}: shapes {a.shape} and {b.shape}")
        return
    differents = np.nonzero(a.view(np.uint64) != b.view(np.uint64))
    if differents[0].size:
        i, j = differents[0][0], differents[1][0]
        echecs.append(f"{nom}: {differents[0].size} cells differ, first ({i}, {j}): {a[i, j]!r} and {b[i, j]!r}")


def speciales(a, nan=True):
    """Some cells of `a` made -0.0, infinities, a subnormal, huge and tiny values (NaN too)."""
    valeurs = [-0.0, np.inf, -np.inf, 5e-324, -2.5e-310, 1.7e308, 1e-300]
    if nan:
        valeurs += [np.nan, np.copysign(np.nan, -1.0)]
    plat = a.reshape(-1)
    places = rng.choice(plat.size, size=min(plat.size, 3 * len(valeurs)), replace=False)
    for k, p in enumerate(places):
        plat[p] = valeurs[k % len(valeurs)]
    return a


def lire_par_la_bibliotheque(chemin):
    sortie = subprocess.run([OUTIL, "lire", chemin, chemin + ".brut"], capture_output=True, text=True)
    if sortie.returncode != 0:
        return None, sortie.stderr.strip()
    return lire_brut(chemin + ".brut"), sortie.stdout.strip()


def symetrique(n, nan=True):
    a = speciales(rng.standard_normal((n, n)), nan)
    return np.where(np.tri(n, dtype=bool), a, a.T)


def antisymetrique(n):
    # No NaN: scipy mirrors an entry as -1 * value, which keeps a NaN's sign,
    # where the library negates it.
    a = speciales(rng.standard_normal((n, n)), nan=False)
    return np.where(np.tri(n, k=-1, dtype=bool), a, np.where(np.tri(n, dtype=bool), 0.0, -a.T))


def creuse(lignes, colonnes, densite, triangle=None, entiers=False):
    a = np.zeros((lignes, colonnes))
    masque = rng.random((lignes, colonnes)) < densite
    a[masque] = rng.integers(-10**6, 10**6, masque.sum()) if entiers else rng.standard_normal(masque.sum())
    if triangle == "symmetric":
        a = np.tril(a) + np.tril(a, -1).T
    elif triangle == "skew-symmetric":
        a = np.tril(a, -1) - np.tril(a, -1).T
    return scipy.sparse.coo_matrix(a)


grands = np.array([[2**53 + 1, -(2**62) - 3], [7, 2**63 - 1]], dtype=np.int64)

# What scipy writes, the library reads: (name, matrix, mmwrite's options, a note expected).
ecrits_par_scipy = [
    ("dense_general", speciales(rng.standard_normal((40, 25))), {}, False),
    ("dense_one_row", speciales(rng.standard_normal((1, 30))), {}, False),
    ("dense_symmetric", symetrique(30), {"symmetry": "symmetric"}, False),
    ("dense_skew_symmetric", antisymetrique(20), {"symmetry": "skew-symmetric"}, False),
    ("dense_integer", rng.integers(-10**9, 10**9, (15, 10)), {}, False),
    ("dense_integer_beyond_2_53", grands, {}, True),
    ("dense_integer_symmetric", np.array([[4, -1, 0], [-1, 5, 2], [0, 2, 6]]), {"symmetry": "symmetric"}, False),
    ("sparse_general", creuse(200, 150, 0.02), {}, False),
    ("sparse_symmetric", creuse(120, 120, 0.03, "symmetric"), {"symmetry": "symmetric"}, False),
    ("sparse_skew_symmetric", creuse(90, 90, 0.05, "skew-symmetric"), {"symmetry": "skew-symmetric"}, False),
    ("sparse_integer", creuse(60, 80, 0.05, entiers=True), {}, False),
    ("sparse_pattern", creuse(70, 50, 0.05), {"field": "pattern"}, False),
    ("sparse_pattern_symmetric", creuse(40, 40, 0.1, "symmetric"), {"field": "pattern", "symmetry": "symmetric"},
     False),
    ("sparse_without_entries", scipy.sparse.coo_matrix((5, 7)), {}, False),
]
for nom, objet, options, note in ecrits_par_scipy:
    chemin = os.path.join(DOSSIER, f"scipy_{nom}.mtx")
    scipy.io.mmwrite(chemin, objet, **options)
    lue, texte = lire_par_la_bibliotheque(chemin)
    if lue is None:
        echecs.append(f"{nom}: refused: {texte}")
        continue
    memes_bits(nom, lue, dense(scipy.io.mmread(chemin)))
    if bool(texte) != note:
        echecs.append(f"{nom}: note {texte!r}")

# What the library writes, scipy reads.
ecrits_par_la_bibliotheque = [
    ("general", speciales(rng.standard_normal((33, 21)))),
    ("mostly_zeros", speciales(creuse(50, 40, 0.05).toarray())),
    ("signed_zeros", np.array([[0.0, -0.0], [-0.0, 0.0]])),
    ("one_column", speciales(rng.standard_normal((25, 1)))),
]
for nom, a in ecrits_par_la_bibliotheque:
    brut = os.path.join(DOSSIER, f"solveurs_{nom}.brut")
    ecrire_brut(brut, a)
    for disposition in ("array", "coordinate"):
        chemin = os.path.join(DOSSIER, f"solveurs_{nom}_{disposition}.mtx")
        sortie = subprocess.run([OUTIL, "ecrire", brut, chemin, disposition], capture_output=True, text=True)
        if sortie.returncode != 0:
            echecs.append(f"{nom} {disposition}: not written: {sortie.stderr.strip()}")
            continue
        lue = scipy.io.mmread(chemin)
        memes_bits(f"{nom} {disposition}", dense(lue), a)
        if disposition == "coordinate" and lue.nnz != np.count_nonzero(a.view(np.uint64)):
            echecs.append(f"{nom}: {lue.nnz} entries for {np.count_nonzero(a.view(np.uint64))} cells other than +0.0")

cas = len(ecrits_par_scipy) + 2 * len(ecrits_par_la_bibliotheque)
if echecs:
    print("\n".join(echecs))
    sys.exit(1)
print(f"{cas} files: the same bits as scipy {scipy.__version__}")
