// solveurs tests: the cases of the differential check (differentiel.cpp).
#ifndef SOLVEURS_TESTS_DIFFERENTIEL_H
#define SOLVEURS_TESTS_DIFFERENTIEL_H

#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace differentiel {

struct Operation {
    const char *nom;
    // Draws one case and gives what differs between the library and the
    // reference (empty when nothing does).
    std::function<std::string(support::Aleatoire &)> cas;
};

const std::vector<Operation> &operations();

}  // namespace differentiel

#endif
