// solveurs: condition (to come).
#include <solveurs/precision.h>
