"""solveurs tests: .npy files with numpy (Debian's python3-numpy).

    numpy_npy.py <copie_npy> <working directory>

For each array: numpy saves it (np.save, or write_array for versions 2.0
and 3.0), copie_npy reads it with the library and writes it again. The
cells it read must be numpy's own values as float64, bit for bit (NaN
payloads, -0.0 and subnormals included), in the matrix's shape (a 1-D
array a column, a 0-D array one cell); the note must name a conversion
exactly when the type is not float64. numpy must load the file written
back to the same bits, as float64 in Fortran order, its data starting at
a multiple of 64 bytes.
"""
import os
import subprocess
import sys

import numpy as np


def speciales():
    """float64 values whose bits must survive: signed zeros, infinities,
    subnormals, NaNs with payloads."""
    bits = [0x8000000000000000, 0x7FF0000000000000, 0xFFF0000000000000, 0x0000000000000001,
            0x800FFFFFFFFFFFFF, 0x7FF8000000000001, 0xFFF4000000000123, 0x7FF0000000000002]
    return np.array(bits, dtype=np.uint64).view(np.float64)


def cas():
    rng = np.random.default_rng(20261225)
    m = rng.standard_normal((5, 7))
    m.flat[:8] = speciales()
    grande = rng.standard_normal((300, 200))  # more than one block of cells
    f32 = rng.standard_normal((4, 3)).astype(np.float32)
    f32.flat[0] = np.array([0x7FC00123], dtype=np.uint32).view(np.float32)[0]
    f32.flat[1] = np.array([0x00000001], dtype=np.uint32).view(np.float32)[0]
    f16 = np.array([[0.5, -0.0, np.inf], [6.0e-8, 65504.0, 0.0]], dtype=np.float16)
    f16.flat[5] = np.array([0x7E01], dtype=np.uint16).view(np.float16)[0]
    entiers = np.array([[-3, 0, 7], [127, -128, 1]])
    grands = np.array([[2**53 + 1, -(2**63), 2**63 - 1], [5, -(2**53) - 3, 0]], dtype=np.int64)
    naturels = np.array([[2**64 - 1, 2**53 + 1], [0, 12]], dtype=np.uint64)
    return [
        # name, array, version, rounded
        ("float64_c", m, None, False),
        ("float64_fortran", np.asfortranarray(m), None, False),
        ("float64_big_endian", m.astype(">f8"), None, False),
        ("float64_big_endian_fortran", np.asfortranarray(m.astype(">f8")), None, False),
        ("float64_large_c", grande, None, False),
        ("float64_large_fortran", np.asfortranarray(grande), None, False),
        ("float32", f32, None, False),
        ("float32_big_endian_fortran", np.asfortranarray(f32.astype(">f4")), None, False),
        ("float16", f16, None, False),
        ("int8", entiers.astype(np.int8), None, False),
        ("int16_big_endian", entiers.astype(">i2"), None, False),
        ("int32", entiers.astype(np.int32), None, False),
        ("int32_big_endian", entiers.astype(">i4"), None, False),
        ("int64_rounded", grands, None, True),
        ("int64_exact", entiers.astype(np.int64), None, False),
        ("uint8", np.array([[0, 255], [3, 128]], dtype=np.uint8), None, False),
        ("uint16", np.array([[0, 65535]], dtype=np.uint16), None, False),
        ("uint32_big_endian", np.array([[0, 2**32 - 1]], dtype=">u4"), None, False),
        ("uint64_rounded", naturels, None, True),
        ("bool", np.array([[True, False], [False, True]]), None, False),
        ("vector", rng.standard_normal(9), None, False),
        ("scalar", np.array(2.5), None, False),
        ("no_rows", np.zeros((0, 3)), None, False),
        ("no_columns", np.zeros((3, 0)), None, False),
        ("empty_vector", np.zeros((0,)), None, False),
        ("version_2", m, (2, 0), False),
        ("version_3_fortran", np.asfortranarray(m), (3, 0), False),
    ]


def sauver(chemin, a, version):
    if version is None:
        np.save(chemin, a)
    else:
        with open(chemin, "wb") as f:
            np.lib.format.write_array(f, a, version=version)


def comme_matrice(a):
    a = np.asarray(a)
    if a.ndim == 0:
        return a.reshape(1, 1)
    if a.ndim == 1:
        return a.reshape(-1, 1)
    return a


def verifier(programme, dossier, nom, a, version, arrondi):
    erreurs = []
    entree = os.path.join(dossier, nom + ".npy")
    sortie = os.path.join(dossier, nom + "-copie.npy")
    sauver(entree, a, version)
    p = subprocess.run([programme, entree, sortie], capture_output=True, text=True)
    if p.returncode != 0:
        return [f"{nom}: copie_npy failed: {p.stderr.strip()}"]
    lignes = p.stdout.split("\n")
    note, tailles, cellules = lignes[0], lignes[1].split(), [int(h, 16) for h in lignes[2:] if h]
    attendu = comme_matrice(a).astype(np.float64)
    r, c = attendu.shape
    if tailles != [str(c), str(r)]:
        erreurs.append(f"{nom}: sizes {tailles}, expected {c} columns and {r} rows")
    elif cellules != attendu.T.ravel().view(np.uint64).tolist():
        erreurs.append(f"{nom}: the cells read are not numpy's float64 values")
    converti = a.dtype.kind != "f" or a.dtype.itemsize != 8
    nom_type = "bool" if a.dtype.kind == "b" else a.dtype.newbyteorder("=").name
    if converti:
        voulu = f"{entree}: valeurs {nom_type} converties en double"
        if arrondi:
            voulu += ", certaines au-delà de 2^53 arrondies au plus proche"
        if note != voulu:
            erreurs.append(f"{nom}: note {note!r}, expected {voulu!r}")
    elif note != "":
        erreurs.append(f"{nom}: note {note!r} without a conversion")
    relu = np.load(sortie)
    if relu.dtype != np.dtype("<f8") or relu.shape != attendu.shape:
        erreurs.append(f"{nom}: numpy loads {relu.dtype} {relu.shape}")
    elif relu.view(np.uint64).tolist() != attendu.view(np.uint64).tolist():
        erreurs.append(f"{nom}: numpy loads other bits from the file written")
    with open(sortie, "rb") as f:
        version_ecrite = np.lib.format.read_magic(f)
        _, fortran, _ = np.lib.format.read_array_header_1_0(f)
        if version_ecrite != (1, 0) or not fortran or f.tell() % 64 != 0:
            erreurs.append(f"{nom}: written as version {version_ecrite}, Fortran order {fortran}, "
                           f"data at byte {f.tell()}")
    return erreurs


def verifier_texte(programme, dossier):
    """The library's text both ways with numpy's: np.savetxt (its %.18e,
    the header "columns rows" given) read to numpy's values bit for bit,
    and the text the library writes (%.17g) loaded by np.loadtxt to the
    same bits. NaN is left out: its payload is not text's to keep."""
    erreurs = []
    rng = np.random.default_rng(20261224)
    a = rng.standard_normal((6, 4)) * np.logspace(-300, 300, 24).reshape(6, 4)
    a.flat[:5] = [-0.0, np.inf, -np.inf, 5e-324, 1.7976931348623157e308]
    for fmt in ("%.18e", "%.17g"):
        texte = os.path.join(dossier, "savetxt.mat")
        np.savetxt(texte, a, fmt=fmt, header=f"{a.shape[1]} {a.shape[0]}", comments="")
        copie = os.path.join(dossier, "savetxt-copie.npy")
        p = subprocess.run([programme, texte, copie], capture_output=True, text=True)
        if p.returncode != 0:
            erreurs.append(f"savetxt {fmt}: copie_npy failed: {p.stderr.strip()}")
        elif np.load(copie).view(np.uint64).tolist() != a.view(np.uint64).tolist():
            erreurs.append(f"savetxt {fmt}: the cells read are not numpy's values")
    entree, sortie = os.path.join(dossier, "texte.npy"), os.path.join(dossier, "texte.mat")
    np.save(entree, a)
    p = subprocess.run([programme, entree, sortie], capture_output=True, text=True)
    if p.returncode != 0:
        erreurs.append(f"text written: copie_npy failed: {p.stderr.strip()}")
    elif np.loadtxt(sortie, skiprows=1, ndmin=2).view(np.uint64).tolist() != a.view(np.uint64).tolist():
        erreurs.append("text written: np.loadtxt reads other bits")
    return erreurs


def main():
    programme, dossier = sys.argv[1], sys.argv[2]
    os.makedirs(dossier, exist_ok=True)
    erreurs = verifier_texte(programme, dossier)
    tous = cas()
    for nom, a, version, arrondi in tous:
        erreurs += verifier(programme, dossier, nom, a, version, arrondi)
    for e in erreurs:
        print(e)
    if erreurs:
        sys.exit(1)
    print(f"{len(tous)} arrays read and written back bit for bit")


if __name__ == "__main__":
    main()
