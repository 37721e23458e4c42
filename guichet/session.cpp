// session.cpp - the two menus of candidatures run on the register it
// shares (registre_partage.h): the application menu, turn after turn, and
// the clerk's screens; each change saved as soon as it is applied.
#include "guichet/session.h"

#include <cstdio>

#include "guichet/guichet.h"
#include "guichet/registre_partage.h"
#include "part2/menu.h"
#include "part2/saisie.h"
#include "part2/textes.h"
#include "part2/tour.h"
#include "socle/messages.h"

using namespace textes;

namespace {

// The shared register as the application menu's dialogues see it.
Consultation consulterLePartage(RegistrePartage& r) {
    return {.registre = [](void* contexte) { return registreAJour(*static_cast<RegistrePartage*>(contexte)); },
            .obstacle = [](void* contexte) {
                return obstacleAuxChangements(*static_cast<const RegistrePartage*>(contexte));
            },
            .appliquer = [](void* contexte, const Changement& c) {
                return appliquerAuRegistre(*static_cast<RegistrePartage*>(contexte), c);
            },
            .tenu = [](void* contexte) { return static_cast<const RegistrePartage*>(contexte)->liste; },
            .contexte = &r};
}

// A line said after the listing starts on a line of its own.
void aLaLigne(TourDeMenu& t) {
    if (t.ligneOuverte) putchar('\n');
    t.ligneOuverte = false;
}

// The changes of the turn, saved; then the listing that ends them: what
// says a change is saved comes after its rename, so that a clerk never
// sees a change that an interrupted save lost.
void enregistrer(RegistrePartage& r, TourDeMenu& t) {
    const Enregistrement e = enregistrerChangements(r, t.changements, t.nombre, t.ligneOuverte);
    if (!e.enregistre) {
        t.listingDu = false;
        return;
    }
    if (t.listingDu) {
        t.listingDu = false;
        t.ligneOuverte = afficherRegistre(r.liste);
    }
    if (e.relu) {
        aLaLigne(t);
        afficher(RELU_ET_ENREGISTRE);
    }
}

// One turn, saved at once when it changed the register. False when the
// session ends, also when the dialogue could not be shown: the answers that
// follow would be typed blind (the end of the process says so, with 255);
// `statut` then says how it ends.
bool dialoguerEtEnregistrer(RegistrePartage& r, int& statut) {
    TourDeMenu t = jouerTour(consulterLePartage(r));
    viderSortie();
    if (t.modifie) {
        enregistrer(r, t);
        if (r.fin != Situation::aucune) return false;
    }
    if (t.entreeRefusee != nullptr) {
        // What was saved stays saved; the answers cannot be read on.
        aLaLigne(t);
        printf(t.entreeRefusee, raisonEnFrancais(t.erreurSysteme));
        statut = STATUT_ECHEC;
        return false;
    }
    if (t.fini || !viderSortie()) return false;
    if (t.ligneOuverte) putchar('\n');  // the next menu starts on a line of its own
    return true;
}

// Said before anything is typed: the clerk then only consults.
void direObstacle(const RegistrePartage& r) {
    if (const char* obstacle = obstacleAuxChangements(r)) printf("%s\n", obstacle);
}

}  // namespace

int menerSessionGuichet() {
    RegistrePartage r;
    if (!chargerRegistrePartage(r)) return STATUT_ECHEC;
    direObstacle(r);
    return finDeSession(r, menerGuichet(r));
}

int menerSession() {
    RegistrePartage r;
    if (!chargerRegistrePartage(r)) return STATUT_ECHEC;
    direObstacle(r);
    puts(COMMENT_QUITTER);
    int statut = 0;
    while (dialoguerEtEnregistrer(r, statut)) {
    }
    return finDeSession(r, statut);
}
