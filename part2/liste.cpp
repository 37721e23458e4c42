// liste.cpp - the register: the ordered lists, the lookups, the console
// listing, and the public sort, merge and freeing over those of the
// machinery (tri.h, noeuds.h).
#include <cstdio>
#include <cstring>

#include "socle/enregistrements.h"
#include "socle/noeuds.h"
#include "socle/parcours.h"
#include "part2/part2.h"
#include "socle/tampon.h"
#include "socle/tri.h"

namespace {

// Inserts `m` after every node whose key is not greater than its own.
template <class Maillon>
Maillon* insererEnOrdre(Maillon* l, Maillon* m) {
    Maillon** lien = &l;
    while (*lien != nullptr && !cleAvant(m, *lien)) lien = &(*lien)->suiv;
    m->suiv = *lien;
    *lien = m;
    return l;
}

// A writer on standard output, flushed into stdout's own buffer so that the
// listing keeps its place among the other printed lines.
struct SortieConsole {
    Tampon t;
    SortieConsole() { t.flux = stdout; }
    ~SortieConsole() { viderTampon(t); }
};

}  // namespace

ListeCandidat InsertT(ListeCandidat l, Candidat c) {
    MaillonCandidat* m = creerNoeud(c);
    m->suiv = l;
    return m;
}

ListeCandidat Insert(ListeCandidat l, Candidat c) {
    return insererEnOrdre(l, creerNoeud(c));
}

ListeChoix InsertTC(ListeChoix l, Choix c) {
    MaillonChoix* m = creerNoeud(c);
    m->suiv = l;
    return m;
}

ListeChoix InsertC(ListeChoix l, Choix c) {
    return insererEnOrdre(l, creerNoeud(c));
}

MaillonCandidat* recherchenom(ListeCandidat l, const char* nom) {
    while (l != nullptr && strcmp(l->cand.nom, nom) != 0) l = l->suiv;
    return l;
}

MaillonCandidat* recherchenum(ListeCandidat l, int numero) {
    while (l != nullptr && l->cand.numero != numero) l = l->suiv;
    return l;
}

ListeChoix SupprimerChoix(ListeChoix l, MaillonChoix* m) {
    MaillonChoix** lien = &l;
    while (*lien != nullptr && *lien != m) lien = &(*lien)->suiv;
    if (*lien == nullptr) return l;
    *lien = m->suiv;
    libererNoeud(m);
    return l;
}

ListeCandidat SupprimerCandidat(ListeCandidat l, MaillonCandidat* m) {
    MaillonCandidat** lien = &l;
    while (*lien != nullptr && *lien != m) lien = &(*lien)->suiv;
    if (*lien == nullptr) return l;
    *lien = m->suiv;
    LibererListeChoix(m->cand.choix);
    libererNoeud(m);
    return l;
}

void AffC(Candidat c) {
    SortieConsole s;
    ecrireCandidatListing(s.t, c);
}

void AffCh(Choix c) {
    SortieConsole s;
    ecrireChoixListing(s.t, c);
}

void AffListChoix(ListeChoix l) {
    SortieConsole s;
    ecrireListeChoixListing(s.t, l);
}

namespace {

// The listing of `l`, on several threads when that pays, its texts as
// `textes` says; each node by `ecrire` when it goes by the links.
template <class EcrireNoeud>
void listerCandidats(ListeCandidat l, MontrerTextes textes, EcrireNoeud ecrire) {
    SortieConsole s;
    if (ecrireParTranches(l, &s.t, nullptr, textes)) return;
    Eclaireur e;
    partir(e, l);
    for (; l != nullptr; l = l->suiv) {
        avancer(e);
        ecrire(s.t, l);
    }
}

}  // namespace

void AffListeCandidat(ListeCandidat l) { listerCandidats(l, MontrerTextes::commeStockes, ecrireNoeudListing); }

void AffListeCandidatEchappe(ListeCandidat l) {
    listerCandidats(l, MontrerTextes::echappes, ecrireNoeudListingEchappe);
}
