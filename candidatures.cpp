// candidatures - the application menu on "part2.don" in the working
// directory: loads the register, then runs the menu again and again until
// the user quits or the input ends, saving the register after each change;
// or, with --export, writes the register out as CSV.
#include "part2/exportation.h"
#include "part2/part2.h"
#include "part2/session.h"

int main(int argc, char** argv) {
    garderDescripteurs("candidatures", "du dialogue");
    int statut = 0;
    Demande demande;
    if (traiterOptions(Programme::candidatures, argc, argv, statut, &demande)) return statut;
    if (demande.travail == Travail::exportation) return exporterRegistre(demande.fichier, demande.forcer);
    // Plain candidatures runs the menu too, until the clerk's screens are done.
    if (demande.travail == Travail::guichet) return menerSessionGuichet();
    return menerSession();
}
