// session.cpp - the menu run on a register: each dialogue's change applied
// by its caller and followed by the listing of the register; test does
// that once, candidatures' session again and again, saving each change.
#include "guichet/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "part2/changement.h"
#include "part2/fichier.h"
#include "guichet/guichet.h"
#include "part2/menu.h"
#include "part2/part2.h"
#include "part2/reponses.h"
#include "part2/textes.h"
#include "socle/messages.h"
#include "socle/noeuds.h"
#include "socle/sauvegarde.h"
#include "part2/saisie.h"
#include "socle/verrou.h"

using namespace textes;

namespace {

// One turn of the menu, once its changes are applied.
struct TourDeSession {
    bool modifie = false;       // a change was applied to the register
    Changement changements[2];  // those applied, in order: a deletion may be followed by a removal
    int nombre = 0;
    bool listingDu = false;     // the register is still to be listed, as the end of that change
    bool fini = false;          // the user chose 3, or standard input ended or failed
    // Why standard input cannot be read on, when that ended the turn: the
    // line that says so, printed once its change is saved; null otherwise.
    const char* entreeRefusee = nullptr;
    int erreurSysteme = 0;      // with ENTREE_ILLISIBLE, the read error
    bool ligneOuverte = false;  // the output stopped inside a line (a listing ending in "whybitch")
};

void appliquer(ListeCandidat& l, const Changement& c, TourDeSession& t) {
    if (!appliquerChangement(l, c)) return;
    t.modifie = true;
    t.listingDu = true;
    t.changements[t.nombre++] = c;
}

// When the deletion took the candidate's last choice, the clerk sees the
// register as it now is before being asked whether to take the candidate
// out; that listing is not the one that ends the turn.
void proposerRetraitApres(Lecteur& lecteur, ListeCandidat& l, const Changement& suppression, TourDeSession& t) {
    const MaillonCandidat* m = candidatVise(l, suppression.candidat);
    if (m == nullptr || m->cand.choix != nullptr) return;
    if (afficherRegistre(l)) putchar('\n');  // the question starts on a line of its own
    t.listingDu = false;
    appliquer(l, proposerRetrait(lecteur, suppression.candidat), t);
}

// Runs the menu once on the register of `vue`, `*l`, from standard input
// and applies what was typed to it; the listing that ends a change is left
// to the caller.
TourDeSession jouerTour(ListeCandidat* l, const Consultation& vue) {
    TourDeSession t;
    Lecteur lecteur;
    ouvrirLecteurConsole(lecteur, stdin);
    IssueDialogue issue;
    const Changement c = dialoguer(lecteur, vue, issue);
    appliquer(*l, c, t);
    if (t.modifie && c.sorte == SorteChangement::suppressionChoix) proposerRetraitApres(lecteur, *l, c, t);
    // Once a read met the end of input, stdin's flag stays set (and no byte
    // is at hand for fermerLecteur to give back).
    t.entreeRefusee = entreeRefusee(lecteur);
    t.erreurSysteme = lecteur.erreurSysteme;
    t.fini = issue.quitter || feof(stdin) || ferror(stdin) || t.entreeRefusee != nullptr;
    t.ligneOuverte = issue.ligneOuverte;
    fermerLecteur(lecteur);
    return t;
}

// ---------------------------------------------------------------- candidatures
//
// The session holds the register's lock only to load it and to save a
// change, so that several clerks and the check pass work on it at once.
// Before each dialogue that shows the register or looks something up in
// it, and before each save, it compares part2.don with the file it last
// read or wrote (identite.h); when another program changed it, the session
// reads it again, and a change typed meanwhile is made on the file as it
// is now, or said to be no longer possible.

// The session's register lives as long as the process, which hands its
// memory back whole at its end. Held here rather than on the stack so
// that it stays reachable to the very end, where a leak checker looks.
ListeCandidat registreDeSession = nullptr;

struct Session {
    Registre registre;  // the lock while held, and the identity of the file read
    ListeCandidat& liste = registreDeSession;
    int nombre = 0;  // candidates in `liste`: as read, then moved by each change applied
    // Changes applied to `liste` and not yet saved: part2.don could not be
    // read again when they were typed. The next save makes them again.
    std::vector<Changement> enAttente;
    bool refaitSurRelu = false;  // changes waiting were made again on a register read anew
    unsigned lectures = 0;       // times part2.don was read again since the session began
    int statut = 0;  // of the program, at the end of the session
};

void annoncerAttente() {
    afficher(ATTENTE_VERROU);
    viderSortie();
}

enum class Chargement { lu, absent, illisible };

// Reads part2.don through `registre` into `l` (empty before), and into
// `nombre` its candidates; no file is the empty register. illisible, after
// the line that says why, when it is not a regular file or cannot be read
// faithfully: a save would then lose what was not read; `registre` then
// keeps the identity it had.
Chargement charger(Registre& registre, ListeCandidat& l, int& nombre) {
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
    registre.identite = avant;
    return Chargement::illisible;
}

// The session's register, of `nombre` candidates, in the place of the one
// it held, whose nodes were set aside (mettreDeCoteLesNoeuds).
void remplacerRegistre(Session& s, ListeCandidat nouveau, int nombre) {
    abandonnerLesNoeudsDeCote();
    s.liste = nouveau;
    s.nombre = nombre;
}

// Why no change can be saved now, or nullptr; the line says it in full.
const char* obstacleAuxChangements(void* contexte) {
    const Session& s = *static_cast<const Session*>(contexte);
    static char ligne[256];
    if (s.registre.identite.existe && s.registre.identite.liens > 1) return LIENS_PHYSIQUES;
    const char* obstacle = obstacleASauvegarder(s.registre);
    if (obstacle == nullptr) return nullptr;
    snprintf(ligne, sizeof ligne, OBSTACLE, obstacle);
    return ligne;
}

// The changes made again on `l`, in order; false, with the line that says
// why, when one of them no longer applies (`l` then holds those before it).
bool refaire(ListeCandidat& l, const std::vector<Changement>& changements) {
    for (const Changement& c : changements) {
        if (appliquerChangement(l, c)) continue;
        char raison[TAILLE_REFUS];
        decrireRefus(l, c, raison);
        printf(RELU_NON_ENREGISTRE, raison);
        return false;
    }
    return true;
}

// part2.don read again under the lock, with the changes waiting made on
// it. False when they cannot be: the file cannot be read (its line said
// why; the changes wait for the next save) or one of them no longer applies
// (said; the register is then the file as it is, and they are dropped).
bool relireEtRefaire(Session& s) {
    // The session's register holds every node alive: set aside while the
    // file is read anew, its memory is then given back whole, far sooner
    // than node by node across the heap.
    mettreDeCoteLesNoeuds();
    ListeCandidat l = nullptr;
    int nombre = 0;
    bool refait = false;
    if (charger(s.registre, l, nombre) != Chargement::illisible) {
        ++s.lectures;
        refait = refaire(l, s.enAttente);
        s.refaitSurRelu = refait && !s.enAttente.empty();
        if (refait) {
            for (const Changement& c : s.enAttente) nombre += ecartDeCandidats(c);
            remplacerRegistre(s, l, nombre);
            return true;
        }
        LibererListeCandidat(l);
        l = nullptr;
        if (charger(s.registre, l, nombre) != Chargement::illisible) {
            s.enAttente.clear();
            remplacerRegistre(s, l, nombre);
            return false;
        }
    }
    reprendreLesNoeudsDeCote();  // the register held stays the session's
    return false;
}

// Reads part2.don again when another program changed it since the session
// read or wrote it, without the lock: a save replaces the file whole, so
// it always reads whole. When it cannot be read, the line says why and the
// session goes on with what it held.
ListeCandidat registreActuel(void* contexte) {
    Session& s = *static_cast<Session*>(contexte);
    if (!registreInchange(s.registre)) relireEtRefaire(s);
    return s.liste;
}

// Saves the register. The header must count the blocks that follow it,
// whatever the file said.
Situation sauverLeRegistre(Session& s) { return sauverRegistre(s.registre, s.liste, s.nombre); }

// The listing that ends a change, once it is saved: what says a change is
// saved comes after its rename, so that a clerk never sees a change that
// an interrupted save lost.
void listerApresSauvegarde(Session& s, TourDeSession& t) {
    if (!t.listingDu) return;
    t.listingDu = false;
    t.ligneOuverte = afficherRegistre(s.liste);
}

// A line said after the listing starts on a line of its own.
void aLaLigne(TourDeSession& t) {
    if (t.ligneOuverte) putchar('\n');
    t.ligneOuverte = false;
}

// How many times a save that finds part2.don changed under its lock (by a
// program that ignores it, between the comparison and the rename) starts
// again on the file as it is then.
constexpr int ESSAIS_DE_SAUVEGARDE = 3;

// How a save with its reread went.
struct Enregistrement {
    bool enregistre = false;  // the changes are in part2.don
    bool relu = false;        // part2.don was read again first, or the save started again
};

// `n` changes, already applied to the session's register, saved under the
// lock. When part2.don changed since the session read it, it is read again
// and the changes made on it; when they no longer apply, or it cannot be
// read, nothing is saved, the line says why and the session goes on. A
// line left open by the caller's output (`*ligneOuverte`) is ended before
// such a line. Ends the process with -1 when the lock is still held by
// another program after the wait, or the save fails. The old menu and the
// clerk's screens both save through here, so that they behave alike.
Enregistrement enregistrerAvecRelecture(Session& s, const Changement* changements, int n, bool& ligneOuverte) {
    s.enAttente.insert(s.enAttente.end(), changements, changements + n);
    for (int essai = 0;; ++essai) {
        if (!prendreRegistre(s.registre, annoncerAttente)) terminer(Situation::occupe);
        const bool relu = !registreInchange(s.registre);
        if (relu) {
            if (ligneOuverte) putchar('\n');
            ligneOuverte = false;
            if (!relireEtRefaire(s)) {
                rendreRegistre(s.registre);
                return {};
            }
        }
        const Situation fin = sauverLeRegistre(s);
        rendreRegistre(s.registre);
        if (fin == Situation::aucune) {
            s.enAttente.clear();
            // Changes made again on a file read earlier, while it could not
            // be read, count as a reread too: the clerk is told they are in.
            const bool relus = relu || essai > 0 || s.refaitSurRelu;
            s.refaitSurRelu = false;
            return {.enregistre = true, .relu = relus};
        }
        if (fin != Situation::modifie || essai + 1 == ESSAIS_DE_SAUVEGARDE)
            terminer(fin == Situation::modifie ? Situation::modifieSaisie : fin);
    }
}

// The changes of the turn, saved; the listing that ends them once they are.
void enregistrer(Session& s, TourDeSession& t) {
    const Enregistrement e = enregistrerAvecRelecture(s, t.changements, t.nombre, t.ligneOuverte);
    if (!e.enregistre) {
        t.listingDu = false;
        return;
    }
    listerApresSauvegarde(s, t);
    if (e.relu) {
        aLaLigne(t);
        afficher(RELU_ET_ENREGISTRE);
    }
}

// The candidate a change aims at still has its number, but another program
// changed its record meanwhile: it is there, only not as the clerk saw it.
bool candidatModifieAilleurs(ListeCandidat l, const Changement& c) {
    if (c.sorte == SorteChangement::creationCandidat || c.sorte == SorteChangement::inscriptionCandidat) return false;
    return candidatVise(l, c.candidat) == nullptr && recherchenum(l, c.candidat.numero) != nullptr;
}

int candidatsDuRegistre(void* contexte) { return static_cast<const Session*>(contexte)->nombre; }

unsigned lecturesDuRegistre(void* contexte) { return static_cast<const Session*>(contexte)->lectures; }

// The clerk's screens: a change applied to the register as it now is, then
// saved. False, after the line that says why, when it no longer applies or
// could not be saved.
bool enregistrerPourLeGuichet(void* contexte, const Changement& c, unsigned lecturesVues) {
    Session& s = *static_cast<Session*>(contexte);
    // Read again since the screen showed what the change was typed on: the
    // clerk is told, as when the save itself finds it changed.
    registreActuel(&s);
    const bool change = s.lectures != lecturesVues;
    if (!appliquerChangement(s.liste, c)) {
        char raison[TAILLE_REFUS];
        decrireRefus(s.liste, c, raison);
        if (candidatModifieAilleurs(s.liste, c)) snprintf(raison, sizeof raison, REFUS_FICHE_MODIFIEE, c.candidat.numero);
        printf(CHANGEMENT_IMPOSSIBLE, raison);
        return false;
    }
    s.nombre += ecartDeCandidats(c);
    bool ligneOuverte = false;
    const Enregistrement e = enregistrerAvecRelecture(s, &c, 1, ligneOuverte);
    if (e.enregistre && (e.relu || change)) afficher(RELU_ET_ENREGISTRE);
    return e.enregistre;
}

// One turn, saved at once when it changed the register. False when the
// session ends, also when the dialogue could not be shown: the answers that
// follow would be typed blind (the end of the process says so, with 255).
bool dialoguerEtEnregistrer(Session& s) {
    const Consultation vue{registreActuel, obstacleAuxChangements, &s};
    TourDeSession t = jouerTour(&s.liste, vue);
    viderSortie();
    if (t.modifie) {
        for (int k = 0; k < t.nombre; ++k) s.nombre += ecartDeCandidats(t.changements[k]);
        enregistrer(s, t);
    }
    if (t.entreeRefusee != nullptr) {
        // What was saved stays saved; the answers cannot be read on.
        aLaLigne(t);
        printf(t.entreeRefusee, strerror(t.erreurSysteme));
        s.statut = STATUT_ECHEC;
        return false;
    }
    if (t.fini || !viderSortie()) return false;
    if (t.ligneOuverte) putchar('\n');  // the next menu starts on a line of its own
    return true;
}

// Loads the register under its lock, then gives the lock back. False when
// part2.don cannot be read faithfully, after the line that says why.
bool ouvrirSession(Session& s) {
    if (!prendreRegistre(s.registre, annoncerAttente)) terminer(Situation::occupe);
    const bool lu = charger(s.registre, s.liste, s.nombre) != Chargement::illisible;
    rendreRegistre(s.registre);
    return lu;
}

// The session's status. Changes typed while part2.don could not be read
// faithfully were never saved: the end of the session must not say all
// went well.
int finDeSession(const Session& s, int statut) {
    if (s.enAttente.empty()) return statut;
    printf(NON_ENREGISTREES, s.enAttente.size());
    return STATUT_ECHEC;
}

}  // namespace

void test(ListeCandidat& l, bool* modifie, SuiteDialogue* suite) {
    TourDeSession t = jouerTour(&l, consulter(&l));
    if (t.listingDu) t.ligneOuverte = afficherRegistre(l);
    viderSortie();
    if (modifie != nullptr) *modifie = t.modifie;
    if (suite != nullptr) {
        suite->fini = t.fini;
        suite->ligneOuverte = t.ligneOuverte;
    }
}

int menerSessionGuichet() {
    Session s;
    if (!ouvrirSession(s)) return STATUT_ECHEC;
    if (const char* obstacle = obstacleAuxChangements(&s)) printf("%s\n", obstacle);
    const Poste poste{registreActuel,     candidatsDuRegistre,      obstacleAuxChangements,
                      lecturesDuRegistre, enregistrerPourLeGuichet, &s};
    const int statut = menerGuichet(poste);
    return finDeSession(s, statut);
}

int menerSession() {
    Session s;
    if (!ouvrirSession(s)) return STATUT_ECHEC;
    // Said before anything is typed: the clerk then only consults.
    if (const char* obstacle = obstacleAuxChangements(&s)) printf("%s\n", obstacle);
    puts(COMMENT_QUITTER);
    while (dialoguerEtEnregistrer(s)) {
    }
    return finDeSession(s, s.statut);
}
