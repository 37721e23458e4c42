// candidatures - the clerk's screens on "part2.don" in the working
// directory: loads the register, then runs the screens until the clerk
// quits or the input ends, saving the register after each change; with
// --menu-simple, the application menu again and again in their place; or,
// with --export, writes the register out as CSV.
#include "guichet/exportation.h"
#include "guichet/historique.h"
#include "part2/part2.h"
#include "guichet/session.h"

int main(int argc, char** argv) {
    garderDescripteurs("candidatures", "du dialogue");
    int statut = 0;
    Demande demande;
    if (traiterOptions(Programme::candidatures, argc, argv, statut, &demande)) return statut;
    if (demande.travail == Travail::journal) return listerJournal(demande.candidat);
    if (demande.travail == Travail::exportation) return exporterRegistre(demande.fichier, demande.forcer);
    if (demande.travail == Travail::menuSimple) return menerSession();
    return menerSessionGuichet();
}
