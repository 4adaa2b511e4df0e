/* Prints the messages of the library, then the thread count it reads
 * from its environment. */
#include <solveurs/messagerie.h>
#include <solveurs/parallele.h>
#include <stdio.h>

static void afficher(void *contexte, const char *message) {
    (void)contexte;
    printf("message=%s", message);
}

int main(void) {
    setMessagerie(afficher, NULL);
    printf("fils=%d\n", getNombreFils());
    printf("fils=%d\n", getNombreFils()); /* read once: said once */
    return 0;
}
