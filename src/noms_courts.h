// solveurs: the interface's short names. Each function of the interface is
// defined as solveurs_<nom>; its short name <nom> is a weak alias of that
// definition, in the same object, so that a program defining a <nom> of its
// own (of any signature) links, statically too, and keeps it. The library's
// units are compiled with SOLVEURS_SANS_NOMS_COURTS and name their aliases
// at their end, after every call: no call of theirs can reach a short name.
#ifndef SOLVEURS_NOMS_COURTS_H
#define SOLVEURS_NOMS_COURTS_H

#include <solveurs/export.h>

#ifdef SOLVEURS_COEUR_SANS_ALIAS
// A matrix core that defines the short names themselves
// (coeur_noms_courts.h): no alias to add.
#define SOLVEURS_NOM_COURT(nom) static_assert(true, "")
#else
#define SOLVEURS_NOM_COURT(nom) \
    extern "C" SOLVEURS_API __attribute__((weak, alias("solveurs_" #nom))) decltype(solveurs_##nom) nom
#endif

#endif
