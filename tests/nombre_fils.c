/* Prints the thread count the library reads from its environment. */
#include <solveurs/parallele.h>
#include <stdio.h>

int main(void) {
    printf("fils=%d\n", getNombreFils());
    return 0;
}
