// solveurs: raffinement (to come).
#include <solveurs/precision.h>
