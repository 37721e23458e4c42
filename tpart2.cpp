// tpart2 - runs the check pass on "part2.don" in the working directory.
#include "part2/descripteurs.h"
#include "part2/part2.h"

int main() {
    garderDescripteurs("tpart2", "de la liste");
    testchgt();
    return 0;
}
