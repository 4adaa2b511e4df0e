#!/usr/bin/env bash
# The installed package, static and shared: install into a temporary prefix,
# then build and run the examples against it through find_package and
# through pkg-config (plain `cc main.c $(pkg-config --cflags --libs
# solveurs)`), and check what the shared library exports.
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$(pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

declares() { grep -ho '^SOLVEURS_API [^(]*(' "$@" | sed -E 's/.*[ *]([A-Za-z_][A-Za-z0-9_]*)\($/\1/' | sort -u; }
# The library's own functions, SOLVEURS_FONCTION(type, nom, (...)): each as
# nom and solveurs_nom.
deux_noms() { grep -ho '^SOLVEURS_FONCTION([^,]*, [A-Za-z0-9_]*,' "$@" | sed -E 's/.*, ([A-Za-z0-9_]+),$/\1/' | sort -u; }
courts=$(deux_noms include/solveurs/*.h)
interface=$( (echo "$courts"; echo "$courts" | sed 's/^/solveurs_/') | sort -u)
# The BLAS and LAPACK names and the thread count are libsolveurs_lapack's.
interface_lapack=$( (declares include/solveurs/lapack.h include/solveurs/cblas.h
  printf '%s\n' setNombreFils getNombreFils solveurs_setNombreFils solveurs_getNombreFils) | sort -u)

verifier() {  # program output, expected file
  if ! diff -u "$2" <(cat "$1"); then echo "unexpected output of $1"; exit 1; fi
}

for genre in statique partagee; do
  partagee=OFF; [ $genre = partagee ] && partagee=ON
  prefixe=$tmp/prefixe-$genre
  echo "== $genre library"
  cmake -S . -B "$tmp/build-$genre" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=$partagee \
    -DSOLVEURS_BUILD_TESTS=OFF -DSOLVEURS_BUILD_BENCH=OFF >/dev/null
  cmake --build "$tmp/build-$genre" -j "$(nproc)" >/dev/null
  cmake --install "$tmp/build-$genre" --prefix "$prefixe" >/dev/null
  for f in bin/solveurs include/solveurs/matrices.h include/solveurs/solveurs.hpp lib/pkgconfig/solveurs.pc \
           lib/cmake/solveurs/solveursConfig.cmake lib/cmake/solveurs/solveursConfigVersion.cmake \
           share/man/man1/solveurs.1 share/solveurs/Matrices/32.mat; do
    [ -e "$prefixe/$f" ] || { echo "missing after install: $f"; exit 1; }
  done
  export LD_LIBRARY_PATH=$prefixe/lib
  if [ $genre = partagee ]; then
    readelf -d "$prefixe/lib/libsolveurs.so" | grep -q 'SONAME.*libsolveurs.so.1' || { echo "no versioned SONAME"; exit 1; }
    exporte=$(nm -D --defined-only "$prefixe/lib/libsolveurs.so" | awk '{print $3}' | sort -u)
    if [ "$exporte" != "$interface" ]; then
      echo "the shared library exports more or less than the interface:"; diff <(echo "$interface") <(echo "$exporte"); exit 1
    fi
    echo "exports exactly the $(echo "$interface" | wc -l) names of the interface"
    faibles=$(nm -D --defined-only "$prefixe/lib/libsolveurs.so" | awk '$2 == "W" {print $3}' | sort -u)
    if [ "$faibles" != "$courts" ]; then
      echo "the short names, and they alone, should be weak:"; diff <(echo "$courts") <(echo "$faibles"); exit 1
    fi
  else
    [ -f "$prefixe/lib/libsolveurs.a" ] || { echo "no libsolveurs.a"; exit 1; }
  fi
  # A caller's own `copy` replaces nothing inside the library, and links
  # beside the library's short name, static or shared.
  cat > "$tmp/copie.c" <<'FIN'
#include <solveurs/calculs_matrices.h>
#include <stdio.h>
matrice *copy(const matrice *base) { (void)base; return NULL; }
int main(void) {
    matrice *I = id(3);
    matrice *L = Cholesky(I);
    int ok = L != NULL && L->values[2][2] == 1.0 && copy(I) == NULL;
    freeMatrice(L);
    freeMatrice(I);
    puts(ok ? "own copy" : "library's copy replaced");
    return ok ? 0 : 1;
}
FIN
  cc -std=c11 -Wall "$tmp/copie.c" $(PKG_CONFIG_PATH=$prefixe/lib/pkgconfig pkg-config --cflags --libs solveurs) \
    -o "$tmp/copie"
  "$tmp/copie" || { echo "a caller's function replaced the library's own"; exit 1; }
  exporte=$(nm -D --defined-only "$prefixe/lib/libsolveurs_lapack.so" | awk '{print $3}' | sort -u)
  if [ "$exporte" != "$interface_lapack" ]; then
    echo "libsolveurs_lapack.so exports more or less than its routines:"
    diff <(echo "$interface_lapack") <(echo "$exporte"); exit 1
  fi
  [ -f "$prefixe/lib/libsolveurs_lapack.a" ] || { echo "no libsolveurs_lapack.a"; exit 1; }
  [ -f "$prefixe/share/man/man3/solveurs_lapack.3" ] || { echo "no solveurs_lapack.3"; exit 1; }
  echo "libsolveurs_lapack.so exports exactly its $(echo "$interface_lapack" | wc -l) routines"

  # find_package
  cmake -S examples -B "$tmp/ex-$genre" -DCMAKE_PREFIX_PATH="$prefixe" >/dev/null
  cmake --build "$tmp/ex-$genre" >/dev/null
  (cd examples && "$tmp/ex-$genre/resoudre" donnees/A.mat donnees/b1.vect donnees/b2.vect) > "$tmp/c.txt"
  (cd examples && "$tmp/ex-$genre/resoudre_cpp" donnees/A.mat donnees/b1.vect donnees/b2.vect) > "$tmp/cpp.txt"
  verifier "$tmp/c.txt" examples/attendu.txt
  verifier "$tmp/cpp.txt" examples/attendu.txt
  ctest --test-dir "$tmp/ex-$genre" --output-on-failure >/dev/null
  echo "find_package: the examples give the expected solutions"

  # A project in C alone, as a C programmer writes one.
  mkdir -p "$tmp/c-seul-$genre"
  cat > "$tmp/c-seul-$genre/CMakeLists.txt" <<FIN
cmake_minimum_required(VERSION 3.25)
project(c_seul LANGUAGES C)
find_package(solveurs 1.0 CONFIG REQUIRED)
add_executable(resoudre $racine/examples/resoudre.c)
target_link_libraries(resoudre PRIVATE solveurs::solveurs)
FIN
  cmake -S "$tmp/c-seul-$genre" -B "$tmp/c-seul-$genre/build" -DCMAKE_PREFIX_PATH="$prefixe" >/dev/null
  cmake --build "$tmp/c-seul-$genre/build" >/dev/null
  (cd examples && "$tmp/c-seul-$genre/build/resoudre" donnees/A.mat donnees/b1.vect donnees/b2.vect) > "$tmp/c.txt"
  verifier "$tmp/c.txt" examples/attendu.txt
  echo "a C-only CMake project links and runs"

  # pkg-config, and nothing more
  export PKG_CONFIG_PATH=$prefixe/lib/pkgconfig
  cc -std=c11 -Wall -Werror examples/resoudre.c $(pkg-config --cflags --libs solveurs) -o "$tmp/c-pc"
  c++ -std=c++17 -Wall -Werror examples/resoudre.cpp $(pkg-config --cflags --libs solveurs) -o "$tmp/cpp-pc"
  (cd examples && "$tmp/c-pc" donnees/A.mat donnees/b1.vect donnees/b2.vect) > "$tmp/c.txt"
  (cd examples && "$tmp/cpp-pc" donnees/A.mat donnees/b1.vect donnees/b2.vect) > "$tmp/cpp.txt"
  verifier "$tmp/c.txt" examples/attendu.txt
  verifier "$tmp/cpp.txt" examples/attendu.txt
  echo "pkg-config: both examples give the expected solutions"

  # libsolveurs_lapack through pkg-config (shared, then static) and through
  # find_package, from a program written for LAPACK.
  cat > "$tmp/dgesv.c" <<'FIN'
#include <solveurs/lapack.h>
#include <stdio.h>
int main(void) {
    double a[4] = {2, 1, 1, 3}, b[2] = {3, 5};
    int n = 2, un = 1, ipiv[2], info;
    dgesv_(&n, &un, a, &n, ipiv, b, &n, &info);
    printf("%d %.17g %.17g\n", info, b[0], b[1]);
    return info;
}
FIN
  echo "0 0.80000000000000004 1.3999999999999999" > "$tmp/dgesv.attendu"
  cc -std=c11 -Wall -Werror "$tmp/dgesv.c" $(pkg-config --cflags --libs solveurs_lapack) -o "$tmp/dgesv-pc"
  LD_LIBRARY_PATH=$prefixe/lib "$tmp/dgesv-pc" > "$tmp/dgesv.txt"
  verifier "$tmp/dgesv.txt" "$tmp/dgesv.attendu"
  cc -std=c11 -Wall -Werror "$tmp/dgesv.c" $(pkg-config --cflags solveurs_lapack) \
    "$prefixe/lib/libsolveurs_lapack.a" $(pkg-config --static --libs-only-l solveurs_lapack | sed 's/-lsolveurs_lapack//') \
    -o "$tmp/dgesv-a"
  "$tmp/dgesv-a" > "$tmp/dgesv.txt"
  verifier "$tmp/dgesv.txt" "$tmp/dgesv.attendu"
  mkdir -p "$tmp/lapack-$genre"
  cat > "$tmp/lapack-$genre/CMakeLists.txt" <<FIN
cmake_minimum_required(VERSION 3.25)
project(avec_lapack LANGUAGES C)
find_package(solveurs 1.0 CONFIG REQUIRED)
add_executable(dgesv $tmp/dgesv.c)
target_link_libraries(dgesv PRIVATE solveurs::lapack)
FIN
  cmake -S "$tmp/lapack-$genre" -B "$tmp/lapack-$genre/build" -DCMAKE_PREFIX_PATH="$prefixe" >/dev/null
  cmake --build "$tmp/lapack-$genre/build" >/dev/null
  "$tmp/lapack-$genre/build/dgesv" > "$tmp/dgesv.txt"
  verifier "$tmp/dgesv.txt" "$tmp/dgesv.attendu"
  echo "libsolveurs_lapack: pkg-config (shared and static) and solveurs::lapack link a LAPACK program"
  unset LD_LIBRARY_PATH PKG_CONFIG_PATH
done
echo "== package checks passed"
