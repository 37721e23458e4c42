// parcours.cpp - the walks that write a register out: the file's, the
// listing's, and the check pass's listing and file together, in slices on
// several threads.
#include "socle/parcours.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <sys/types.h>

#include "socle/enregistrements.h"
#include "socle/parallele.h"

void ecrireCandidatsFichier(Tampon& t, ListeCandidat l) {
    Eclaireur e;
    partir(e, l);
    for (; l != nullptr; l = l->suiv) {
        avancer(e);
        ecrireNoeudFichier(t, l);
    }
}

namespace {

// ---------------------------------------------------------------- the walk in slices
//
// Invariants: the bytes reach the console and the file in list order, as
// from one walk, because only one thread at a time (the writer) writes
// slots out, in slice order, and a formatting thread never flushes its slot
// (tientDans); slice s owns slot s % tailleAnneau from the moment slice
// s - tailleAnneau has been written out until it is written out itself.
//
// With the nodes in an array, the walk is cut into slices of TRANCHE
// candidates. Threads format slices side by side, each into its slot of a
// ring of buffers, and whichever thread completes the slice due next
// becomes the writer: it writes that slice out, then any that follow it
// already done.

constexpr size_t TRANCHE = 256;  // about 40 KB of listing: most slices fit a slot whole

// Slots of the ring a thread: while one thread writes out, the others find
// free slots to format into.
constexpr size_t SLOTS_PAR_FIL = 2;
constexpr size_t ANNEAU_MAX = SLOTS_PAR_FIL * size_t{PROCESSEURS_MAX};

struct Tranche {
    Tampon console;
    Tampon fichier;
    size_t reprise = 0;  // first node left for the writer: the slice's end when it fit whole
    bool faite = false;
};

struct Ecriture {
    Ecriture(const Ordre& o, Tranche* a, size_t taille, bool avecListing, bool avecFichier, MontrerTextes textes)
        : ordre(o), anneau(a), tailleAnneau(taille), tranches((o.nombre + TRANCHE - 1) / TRANCHE),
          listing(avecListing), fichier(avecFichier), echappe(textes == MontrerTextes::echappes),
          placeCandidat(echappe ? PLACE_CANDIDAT_ECHAPPE : PLACE_CANDIDAT),
          placeChoix(echappe ? PLACE_CHOIX_ECHAPPE : PLACE_CHOIX) {}
    const Ordre& ordre;
    Tranche* anneau;
    size_t tailleAnneau;
    size_t tranches;
    bool listing;                 // the walk prints the listing
    bool fichier;                 // the walk writes the file
    bool echappe;                 // the listing's texts escaped (the listing alone)
    size_t placeCandidat;         // the room the listing asks for a candidate, then a choice
    size_t placeChoix;
    std::mutex verrou;
    std::condition_variable slotLibre;
    size_t ecrites = 0;           // slices written out, in order
    bool ecrivainPresent = false; // a thread is writing out slices
    bool erreurConsole = false;   // carried from slot to slot, as one buffer would
    bool erreurFichier = false;
};

// Node `m` into the outputs of the walk: the listing, the file, or both.
void ecrireNoeudDansLaTranche(const Ecriture& e, Tranche& t, const MaillonCandidat* m) {
    if (e.listing && e.fichier) ecrireNoeudDeuxFois(t.console, t.fichier, m);
    else if (e.listing && e.echappe) ecrireNoeudListingEchappe(t.console, m);
    else if (e.listing) ecrireNoeudListing(t.console, m);
    else ecrireNoeudFichier(t.fichier, m);
}

// Whether node `m` fits in the slot without a flush: the room that
// ecrireNoeudDeuxFois asks of each buffer (enregistrements.h), summed; the
// listing or the file alone ask no more of theirs, but the listing escaped
// its own room.
bool tientDans(const Ecriture& e, const Tranche& t, const MaillonCandidat* m) {
    size_t console = t.console.taille + e.placeCandidat + LONGUEUR_SANS_CHOIX;
    size_t fichier = t.fichier.taille + PLACE_CANDIDAT;
    for (const MaillonChoix* c = m->cand.choix; c != nullptr && console <= Tampon::CAPACITE; c = c->suiv) {
        console += e.placeChoix;
        fichier += PLACE_CHOIX;
    }
    return console <= Tampon::CAPACITE && fichier <= Tampon::CAPACITE;
}

// Formats slice `s` into its slot, up to the first node that does not fit;
// the writer does the rest.
void formaterTranche(const Ecriture& e, size_t s, Tranche& t) {
    const Ordre& o = e.ordre;
    const size_t fin = std::min((s + 1) * TRANCHE, o.nombre);
    size_t i = s * TRANCHE;
    for (; i < fin; ++i) {
        prechargerOrdre(o, i);
        if (!tientDans(e, t, o.noeuds[i])) break;
        ecrireNoeudDansLaTranche(e, t, o.noeuds[i]);
    }
    t.reprise = i;
}

// Writes slice `s` out; whatever did not fit in the slot is formatted now,
// the buffers flushing as they fill.
void ecrireTranche(Ecriture& e, size_t s, Tranche& t) {
    t.console.erreur = e.erreurConsole;
    t.fichier.erreur = e.erreurFichier;
    const size_t fin = std::min((s + 1) * TRANCHE, e.ordre.nombre);
    for (size_t i = t.reprise; i < fin; ++i) ecrireNoeudDansLaTranche(e, t, e.ordre.noeuds[i]);
    e.erreurConsole = !viderTampon(t.console);
    e.erreurFichier = !viderTampon(t.fichier);
}

// Writes out slices [debut, fin), all formatted, in order. The file bytes
// of those that fit their slot whole go out together, in one call; a slice
// that did not fit is finished by ecrireTranche once those before it are out.
void ecrireTranchesFaites(Ecriture& e, size_t debut, size_t fin) {
    Tampon* fichiers[ANNEAU_MAX];  // one a slot at most
    size_t n = 0;
    for (size_t s = debut; s < fin; ++s) {
        Tranche& t = e.anneau[s % e.tailleAnneau];
        if (t.reprise < std::min((s + 1) * TRANCHE, e.ordre.nombre)) {
            e.erreurFichier = !viderEnsemble(fichiers, n, e.erreurFichier);
            n = 0;
            ecrireTranche(e, s, t);
            continue;
        }
        t.console.erreur = e.erreurConsole;
        e.erreurConsole = !viderTampon(t.console);
        fichiers[n++] = &t.fichier;
    }
    e.erreurFichier = !viderEnsemble(fichiers, n, e.erreurFichier);
}

void traiterTranche(Ecriture& e, size_t s) {
    Tranche& t = e.anneau[s % e.tailleAnneau];
    std::unique_lock<std::mutex> verrou(e.verrou);
    e.slotLibre.wait(verrou, [&] { return s - e.ecrites < e.tailleAnneau; });
    assert(!t.faite && t.console.taille == 0 && t.fichier.taille == 0);  // written out and free
    verrou.unlock();
    formaterTranche(e, s, t);
    verrou.lock();
    t.faite = true;
    if (e.ecrivainPresent) return;  // it will come to this slice
    e.ecrivainPresent = true;
    for (;;) {
        // The slices done from the one due on.
        const size_t debut = e.ecrites;
        size_t fin = debut;
        while (fin < e.tranches && fin - debut < e.tailleAnneau && e.anneau[fin % e.tailleAnneau].faite) ++fin;
        if (fin == debut) break;
        verrou.unlock();
        ecrireTranchesFaites(e, debut, fin);
        verrou.lock();
        for (size_t k = debut; k < fin; ++k) e.anneau[k % e.tailleAnneau].faite = false;
        e.ecrites = fin;
        e.slotLibre.notify_all();
    }
    e.ecrivainPresent = false;
}

// A walk through `o` that prints the listing into `console` and writes the
// file into `fichier`, either of which may be null; false, having done
// nothing, when there is no memory for the slots.
bool ecrireEnTranches(const Ordre& o, Tampon* console, Tampon* fichier, MontrerTextes textes) {
    const size_t tailleAnneau = SLOTS_PAR_FIL * static_cast<size_t>(processeursDisponibles());
    std::unique_ptr<Tranche[]> anneau(new (std::nothrow) Tranche[tailleAnneau]);
    if (anneau == nullptr) return false;
    for (size_t k = 0; k < tailleAnneau; ++k) {
        if (console != nullptr) anneau[k].console.flux = console->flux;
        if (fichier != nullptr) anneau[k].fichier.fd = fichier->fd;
    }
    // What the caller's buffers hold goes first.
    Ecriture e(o, anneau.get(), tailleAnneau, console != nullptr, fichier != nullptr, textes);
    if (console != nullptr) e.erreurConsole = !viderTampon(*console);
    if (fichier != nullptr) e.erreurFichier = !viderTampon(*fichier);
    auto tache = [&e](size_t s) { traiterTranche(e, s); };
    enParallele(e.tranches, tache);
    if (console != nullptr) console->erreur = e.erreurConsole;
    if (fichier != nullptr) fichier->erreur = e.erreurFichier;
    return true;
}

// Below this many candidates a walk by the links costs too little to be
// worth an array and threads.
constexpr size_t MIN_TRANCHES = 4 * TRANCHE;

// Whether `l` has MIN_TRANCHES nodes or more, counted no further.
bool assezPourDesTranches(ListeCandidat l) {
    size_t nombre = 0;
    for (const MaillonCandidat* m = l; m != nullptr && nombre < MIN_TRANCHES; m = m->suiv) ++nombre;
    return nombre == MIN_TRANCHES;
}

}  // namespace

bool ordreSiCelaPaie(ListeCandidat l, Ordre& o) {
    o = Ordre{};
    return assezPourDesTranches(l) && ordreParLesLiens(l, o);
}

bool ecrireParTranches(ListeCandidat l, Tampon* console, Tampon* fichier, MontrerTextes textes) {
    Ordre o;
    if (!ordreSiCelaPaie(l, o)) return false;
    const bool fait = ecrireEnTranches(o, console, fichier, textes);
    libererOrdre(o);
    return fait;
}

bool ecrireSelonOrdre(const Ordre& o, Tampon* console, Tampon* fichier) {
    return o.noeuds != nullptr && ecrireEnTranches(o, console, fichier, MontrerTextes::commeStockes);
}

// The listing and the file read the same nodes in the same order, so the
// second reading of each node finds it in the cache.
void listerEtEcrire(ListeCandidat l, const Ordre* ordre, Tampon& console, Tampon* fichier) {
    if (ordre != nullptr && ecrireSelonOrdre(*ordre, &console, fichier)) return;
    Eclaireur e;
    partir(e, l);
    for (; l != nullptr; l = l->suiv) {
        avancer(e);
        if (fichier != nullptr) ecrireNoeudDeuxFois(console, *fichier, l);
        else ecrireNoeudListing(console, l);
    }
}
