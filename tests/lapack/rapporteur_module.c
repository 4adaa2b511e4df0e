/* solveurs tests, the LAPACK interface: a program without an xerbla_ of
 * its own loads a module that has one (module_xerbla.c), with local
 * symbols. While it is loaded, a bad call reaches the module's reporter
 * once, and the library writes nothing (as with a LAPACK loaded for that
 * module, whose reports all go to the module's reporter then); once it is
 * unloaded, the library's line again. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include <solveurs/lapack.h>

int main(int argc, char **argv) {
    void *module;
    int (*appeler)(char[7], int *);
    char nom[7] = "";
    int position = 0, fois, m = 3, n = 2, lda = 2, ipiv[3], info = 0;
    double a[6] = {1, 2, 3, 4, 5, 6};
    if (argc < 2 || (module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL)) == NULL) {
        printf("module not loaded: %s\n", dlerror());
        return 1;
    }
    *(void **)&appeler = dlsym(module, "appelerAvecMauvaisArgument");
    if (appeler == NULL) return 1;
    fois = appeler(nom, &position);
    printf("module: %d report(s), %s %d\n", fois, nom, position);
    fflush(stdout);
    dlclose(module);
    dgetrf_(&m, &n, a, &lda, ipiv, &info);
    fflush(stderr);
    printf("program: info %d\n", info);
    return 0;
}
