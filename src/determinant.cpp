// solveurs: determinant (to come).
#include <solveurs/precision.h>
