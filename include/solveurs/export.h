/* solveurs: marks the functions of the interface. */
#ifndef SOLVEURS_EXPORT_H
#define SOLVEURS_EXPORT_H

#if defined(__GNUC__)
#define SOLVEURS_API __attribute__((visibility("default")))
#else
#define SOLVEURS_API
#endif

/* No C++ exception crosses the interface. */
#ifdef __cplusplus
#define SOLVEURS_NOEXCEPT noexcept
#else
#define SOLVEURS_NOEXCEPT
#endif

/* Every function of the library's own interface has two names: solveurs_nom,
 * its definition, and the short nom, a weak alias of it that a program's own
 * nom (of any signature) replaces. The library calls only the first.
 * SOLVEURS_FONCTION(type, nom, (parameters)) declares both; with
 * SOLVEURS_SANS_NOMS_COURTS defined before the first header, only
 * solveurs_nom, so that a program may declare a nom of its own. */
#ifdef SOLVEURS_SANS_NOMS_COURTS
#define SOLVEURS_FONCTION(type, nom, parametres) SOLVEURS_API type solveurs_##nom parametres SOLVEURS_NOEXCEPT
#else
#define SOLVEURS_FONCTION(type, nom, parametres)         \
    SOLVEURS_API type nom parametres SOLVEURS_NOEXCEPT; \
    SOLVEURS_API type solveurs_##nom parametres SOLVEURS_NOEXCEPT
#endif

#endif
