// controle.cpp - the check pass: load part2.don, list it, write it back.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "part2/fichier.h"
#include "socle/messages.h"
#include "part2/part2.h"
#include "socle/tri.h"
#include "socle/verrou.h"

namespace {

// Opens part2.don through `registre`; null when the pass has nothing to
// read, having said so ("pb ouv file"). Ends the process when part2.don is
// not a regular file.
FILE* ouvrirPourLeControle(Registre& registre) {
    FILE* f = nullptr;
    mode_t type = 0;
    switch (ouvrirRegistre(registre, f, type)) {
    case Lecture::ouvert: return f;
    case Lecture::pasOrdinaire:
        signalerNature(type);
        exit(STATUT_ECHEC);
    case Lecture::absent:
    case Lecture::refuse: break;
    }
    signaler(Situation::illisible);
    return nullptr;
}

// The lock, for the write alone: held past 30 s by another program, or a
// lock file that cannot serve, ends the pass with its line.
void prendrePourEcrire(Registre& registre) {
    const Prise prise = attendreRegistre(registre, {.limiteMs = attenteVerrouMs()});
    if (prise == Prise::occupe) terminer(Situation::occupe);
    if (prise == Prise::verrouFautif) {
        signalerVerrou(registre.fichierVerrou.c_str(), registre.fauteVerrou);
        exit(STATUT_ECHEC);
    }
}

}  // namespace

void testchgt() {
    puts("avantouverture");
    // Read without the lock: a save replaces the file whole by a rename,
    // so what opens is the old file or the whole new one. The lock is
    // taken after the listing, however long a reader of it takes, for the
    // rename alone.
    Registre registre;
    FILE* f = ouvrirPourLeControle(registre);
    if (f == nullptr) return;
    puts("apres ouverture");
    int n = 0;
    ErreurChargement erreur;
    Ordre ordre;  // the nodes in list order, for a walk on several threads
    ListeCandidat l = chargerRegistre(f, n, &erreur, &ordre);
    puts("apres chargement");
    if (erreur.presente) {
        AffListeCandidat(l);
        puts("apres affichage");
        // Rewriting a file that was not read whole would lose what was not read.
        AfficherErreurChargement(erreur);
        libererOrdre(ordre);
        exit(STATUT_ECHEC);
    }
    // A reader of the listing gone (tpart2 | head) fails the listing, said
    // at the end, and the register is still rewritten.
    signal(SIGPIPE, SIG_IGN);
    // The new file is written in the walk that lists, unnamed: nothing is
    // held meanwhile, and a run killed in it leaves nothing.
    Reecriture reecriture;
    listerEnReecrivant(reecriture, registre, l, n, &ordre);
    puts("apres affichage");
    prendrePourEcrire(registre);
    // Saved by another program since the load: its save is newer, and a
    // clerk's save keeps the register in order already.
    Situation fin = Situation::modifieVerification;
    if (registreInchange(registre)) fin = placerReecriture(reecriture, registre, l, n, &ordre);
    else abandonnerReecriture(reecriture);
    rendreRegistre(registre);
    libererOrdre(ordre);
    if (fin == Situation::modifie) fin = Situation::modifieVerification;  // a program that ignores the lock
    // The register ends with the process, which hands its blocks back whole:
    // giving back a million nodes one by one would only delay the end.
    if (fin != Situation::aucune) terminer(fin);
}
