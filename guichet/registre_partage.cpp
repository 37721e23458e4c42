// registre_partage.cpp - the register a session shares: its load, its
// rereading, the changes applied to it and their save.
#include "guichet/registre_partage.h"

#include <cassert>
#include <cstdio>

#include "part2/fichier.h"
#include "part2/part2.h"
#include "part2/saisie.h"
#include "part2/textes.h"
#include "socle/abandon.h"
#include "socle/descripteurs.h"
#include "socle/memoire.h"
#include "socle/noeuds.h"
#include "socle/sauvegarde.h"
#include "socle/visible.h"

using namespace textes;

namespace {

#ifndef NDEBUG
int longueur(ListeCandidat l) {
    int n = 0;
    for (; l != nullptr; l = l->suiv) ++n;
    return n;
}
#endif

// The count is written as the file's header: a count that strayed from
// the list would make a file that every program refuses.
void verifierCompte([[maybe_unused]] const RegistrePartage& r) { assert(r.nombre == longueur(r.liste)); }

void annoncerAttente() {
    afficher(ATTENTE_ENREGISTREMENT);
    viderSortie();
}

bool renoncerAAttendre() { return interruptionRecue(); }

enum class Chargement { lu, absent, illisible };

// Reads part2.don through `registre` into `l` (empty before), and into
// `nombre` its candidates; no file is the empty register. illisible, after
// the line that says why, when it is not a regular file or cannot be read
// faithfully: a save would then lose what was not read; `registre` then
// keeps the identity it had.
Chargement lirePart2(RegistrePartage& partage, Registre& registre, ListeCandidat& l, int& nombre) {
    nombre = 0;
    const Identite avant = registre.identite;
    FILE* f = nullptr;
    mode_t type = 0;
    switch (ouvrirRegistre(registre, f, type)) {
    case Lecture::ouvert: break;
    case Lecture::absent: return Chargement::absent;
    case Lecture::pasOrdinaire:
        signalerNature(type);
        registre.identite = avant;
        return Chargement::illisible;
    case Lecture::refuse:
        // A file that exists but cannot be read is not an empty register.
        signaler(Situation::refusee);
        registre.identite = avant;
        return Chargement::illisible;
    }
    int n = 0;
    ErreurChargement erreur;
    l = Chargementlistecandidat(f, nullptr, n, &erreur);
    if (!erreur.presente) {
        // A register read whole holds as many blocks as its header says.
        nombre = n > 0 ? n : 0;
        return Chargement::lu;
    }
    AfficherErreurChargement(erreur);
    LibererListeCandidat(l);
    l = nullptr;
    try {
        partage.illisible = registre.identite;
        partage.cibleIllisible = registre.cible;
        partage.illisibleConnu = true;
    } catch (const std::bad_alloc&) {
        plusDeMemoire();
    }
    registre.identite = avant;
    return Chargement::illisible;
}

// The register `nouveau`, of `nombre` candidates, in the place of the one
// held, whose nodes were set aside (mettreDeCoteLesNoeuds).
void remplacerRegistre(RegistrePartage& r, ListeCandidat nouveau, int nombre) {
    abandonnerLesNoeudsDeCote();
    r.liste = nouveau;
    r.nombre = nombre;
    verifierCompte(r);
}

// The changes made again on `l`, of `nombre` candidates, in order: the
// count moved by each. False, with the line that says why, when one of them
// no longer applies (`l` then holds those before it).
bool refaire(RegistrePartage& r, ListeCandidat& l, int& nombre, std::vector<Changement>& changements,
             std::vector<Trace>& traces) {
    traces.clear();
    for (Changement& c : changements) {
        const Application a = appliquerEtTracer(l, c, traces);
        r.dernierRefus = a.refus;
        if (a) {
            nombre += a.ecart;
            if (c.sorte == SorteChangement::creationCandidat) r.dernierNumeroCree = a.numero;
            continue;
        }
        char raison[TAILLE_REFUS];
        decrireRefus(l, c, a.refus, raison);
        printf(RELU_NON_ENREGISTRE, visible(raison).c_str());
        return false;
    }
    return true;
}

// Another program's change, journaled as the session sees it: what it
// held against what it just read (`lue`), while both are alive. The
// register held compares only while none of the session's own changes
// waits in it.
void noterLaRelecture(const RegistrePartage& r, const Identite& tenue, ListeCandidat lue) {
    if (!tenue.connue) return;
    Relecture relu;
    relu.identiteTenue = texteIdentite(tenue);
    relu.identiteLue = texteIdentite(r.registre.identite);
    relu.tenue = r.liste;
    relu.lue = lue;
    relu.comparable = r.enAttente.empty();
    journaliserRelecture(r.registre, relu);
}

// part2.don read again, with the changes waiting made on it. False when
// they cannot be: the file cannot be read (its line said why; the changes
// wait for the next save) or one of them no longer applies (said; the
// register is then the file as it is, and they are dropped).
bool relireEtRefaire(RegistrePartage& r) {
    // The file found unreadable, still as it was: said already.
    if (r.illisibleConnu && fichierInchange(NOM_FICHIER, r.cibleIllisible, r.illisible)) return false;
    // The register held holds every node alive: set aside while the file
    // is read anew, its memory is then given back whole, far sooner than
    // node by node across the heap.
    mettreDeCoteLesNoeuds();
    ListeCandidat l = nullptr;
    int nombre = 0;
    const Identite tenue = r.registre.identite;
    if (lirePart2(r, r.registre, l, nombre) != Chargement::illisible) {
        r.illisibleConnu = false;
        ++r.lectures;
        noterLaRelecture(r, tenue, l);
        std::vector<Trace> traces;
        const bool refait = refaire(r, l, nombre, r.enAttente, traces);
        if (refait) r.traces = std::move(traces);
        r.refaitSurRelu = refait && !r.enAttente.empty();
        if (refait) {
            remplacerRegistre(r, l, nombre);
            return true;
        }
        LibererListeCandidat(l);
        l = nullptr;
        if (lirePart2(r, r.registre, l, nombre) != Chargement::illisible) {
            r.enAttente.clear();
            r.traces.clear();
            remplacerRegistre(r, l, nombre);
            return false;
        }
    }
    reprendreLesNoeudsDeCote();  // the register held stays the session's
    return false;
}

// How many times a save that finds part2.don changed under its lock (by a
// program that ignores it, between the comparison and the rename) starts
// again on the file as it is then.
constexpr int ESSAIS_DE_SAUVEGARDE = 3;

// The last changes waiting, from `garde` on, given up: the register is
// part2.don as it is, with the changes before them made again on it.
Enregistrement oublierLesDerniers(RegistrePartage& r, size_t garde) {
    r.enAttente.resize(garde);
    r.illisibleConnu = false;  // read again whatever it is: the register held has the change made
    relireEtRefaire(r);
    r.dernierRefus = Refus::rien;
    return {};
}

// The session ends on `s`: said, as the end of the process says it.
Enregistrement finirLaSession(RegistrePartage& r, Situation s) {
    signaler(s);
    r.fin = s;
    // What waited is lost with the session; the message says so.
    r.enAttente.clear();
    r.traces.clear();
    return {};
}

}  // namespace

bool chargerRegistrePartage(RegistrePartage& r) {
    const bool lu = lirePart2(r, r.registre, r.liste, r.nombre) != Chargement::illisible;
    verifierCompte(r);
    return lu;
}

ListeCandidat registreAJour(RegistrePartage& r) {
    if (!registreInchange(r.registre)) relireEtRefaire(r);
    return r.liste;
}

Application appliquerAuRegistre(RegistrePartage& r, const Changement& c) {
    const Application a = appliquerEtTracer(r.liste, c, r.traces);
    r.dernierRefus = a.refus;
    if (a && c.sorte == SorteChangement::creationCandidat) r.dernierNumeroCree = a.numero;
    r.nombre += a.ecart;
    verifierCompte(r);
    return a;
}

int candidatsDuRegistre(const RegistrePartage& r) {
    verifierCompte(r);
    return r.nombre;
}

const char* obstacleAuxChangements(const RegistrePartage& r) {
    static char ligne[256];
    if (r.registre.identite.existe && r.registre.identite.liens > 1) return LIENS_PHYSIQUES;
    const char* obstacle = obstacleASauvegarder(r.registre);
    if (obstacle == nullptr) obstacle = obstacleDuJournal(r.registre);
    if (obstacle == nullptr) return nullptr;
    snprintf(ligne, sizeof ligne, OBSTACLE, obstacle);
    return ligne;
}

Enregistrement enregistrerChangements(RegistrePartage& r, const Changement* changements, int n, bool& ligneOuverte) {
    const size_t dejaEnAttente = r.enAttente.size();
    r.enAttente.insert(r.enAttente.end(), changements, changements + n);
    const bool numeroPropose = n == 1 && changements[0].sorte == SorteChangement::creationCandidat &&
                               changements[0].numeroPropose;
    for (int essai = 0;; ++essai) {
        Prise prise;
        {
            const InterruptionSurveillee ctrlC;  // on either menu, Ctrl-C gives this change up
            prise = attendreRegistre(r.registre, {.annoncer = annoncerAttente, .renoncer = renoncerAAttendre});
        }
        if (prise == Prise::renonce) {
            oublierInterruption();
            afficher(ATTENTE_ABANDONNEE);
            ligneOuverte = false;
            Enregistrement e = oublierLesDerniers(r, dejaEnAttente);
            e.abandonne = true;
            return e;
        }
        if (prise == Prise::verrouFautif) {
            if (ligneOuverte) putchar('\n');
            ligneOuverte = false;
            signalerVerrou(r.registre.fichierVerrou.c_str(), r.registre.fauteVerrou);
            return oublierLesDerniers(r, dejaEnAttente);
        }
        const bool relu = !registreInchange(r.registre);
        if (relu) {
            if (ligneOuverte) putchar('\n');
            ligneOuverte = false;
            if (!relireEtRefaire(r)) {
                rendreRegistre(r.registre);
                return {};
            }
        }
        // A hard link made since the session began: a save would part the two names.
        if (r.registre.identite.existe && r.registre.identite.liens > 1) {
            rendreRegistre(r.registre);
            if (ligneOuverte) putchar('\n');
            ligneOuverte = false;
            afficher(LIENS_APPARUS);
            return oublierLesDerniers(r, dejaEnAttente);
        }
        // The header counts the blocks that follow it, whatever the file said.
        verifierCompte(r);
        // The journal's lines on disk before the rename, settled after it.
        long premier = 0;
        if (!journaliserAvantSauvegarde(r.registre, r.traces, r.enAttente.size(), premier, ligneOuverte)) {
            // As a failed write: said, and the session is over.
            rendreRegistre(r.registre);
            r.fin = Situation::echecEcriture;
            r.enAttente.clear();
            r.traces.clear();
            return {};
        }
        const Situation fin = sauverRegistre(r.registre, r.liste, r.nombre);
        conclureIntentions(r.registre, premier, premier + static_cast<long>(r.enAttente.size()) - 1,
                           fin == Situation::aucune);
        rendreRegistre(r.registre);
        if (fin == Situation::aucune) {
            r.enAttente.clear();
            r.traces.clear();
            if (numeroPropose && r.dernierNumeroCree != changements[0].candidat.numero) {
                if (ligneOuverte) putchar('\n');
                ligneOuverte = false;
                printf(NUMERO_REPRIS, changements[0].candidat.numero, r.dernierNumeroCree);
            }
            // Changes made again on a file read earlier, while it could not
            // be read, count as a reread too: the clerk is told they are in.
            const bool relus = relu || essai > 0 || r.refaitSurRelu;
            r.refaitSurRelu = false;
            return {.enregistre = true, .relu = relus};
        }
        if (fin != Situation::modifie || essai + 1 == ESSAIS_DE_SAUVEGARDE)
            return finirLaSession(r, fin == Situation::modifie ? Situation::modifieSaisie : fin);
    }
}

int finDeSession(const RegistrePartage& r, int statut) {
    if (r.fin != Situation::aucune) return statutDe(r.fin);
    if (r.enAttente.empty()) return statut;
    printf(NON_ENREGISTREES, r.enAttente.size());
    return STATUT_ECHEC;
}
