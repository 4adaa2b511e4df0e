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

#endif
