// tpart2 - runs the check pass on "part2.don" in the working directory.
#include "socle/descripteurs.h"
#include "part2/part2.h"

int main(int argc, char** argv) {
    garderDescripteurs("tpart2", "de la liste");
    int statut = 0;
    if (traiterOptions(Programme::tpart2, argc, argv, statut)) return statut;
    testchgt();
    return 0;
}
