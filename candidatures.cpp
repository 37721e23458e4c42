// candidatures - the application menu on "part2.don" in the working
// directory: loads the register, then runs the menu again and again until
// the user quits or the input ends, saving the register after each change.
#include "part2/part2.h"
#include "part2/session.h"

int main(int argc, char** argv) {
    garderDescripteurs("candidatures", "du dialogue");
    int statut = 0;
    if (traiterOptions(Programme::candidatures, argc, argv, statut)) return statut;
    return menerSession();
}
