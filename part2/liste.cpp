// liste.cpp - the register: the ordered lists, their sort, the lookups,
// the freeing of nodes and the console listing.
#include <cstdio>
#include <cstring>

#include "enregistrements.h"
#include "noeuds.h"
#include "parcours.h"
#include "part2.h"
#include "tampon.h"

namespace {

const char* cleDe(const MaillonCandidat* m) { return m->cand.nom; }
const char* cleDe(const MaillonChoix* m) { return m->ch.departement; }

// strcmp compares as unsigned bytes, which is the register's order.
template <class Maillon>
bool avant(const Maillon* a, const Maillon* b) {
    return strcmp(cleDe(a), cleDe(b)) < 0;
}

// Merges two sorted lists; on equal keys the node of `a` goes first, which
// keeps the sort stable when `a` holds the older nodes.
template <class Maillon>
Maillon* fusionner(Maillon* a, Maillon* b) {
    Maillon* tete = nullptr;
    Maillon** queue = &tete;
    while (a != nullptr && b != nullptr) {
        if (avant(b, a)) {
            *queue = b;
            b = b->suiv;
        } else {
            *queue = a;
            a = a->suiv;
        }
        queue = &(*queue)->suiv;
    }
    *queue = a != nullptr ? a : b;
    return tete;
}

// Bottom-up merge sort: allocates nothing, cannot fail, no recursion.
// Runs already in order are taken whole, so a sorted list costs one pass.
//
// Invariant: paliers[i] is empty or a sorted run, and every node in
// paliers[i] came before every node in paliers[j] for j < i and before the
// run in hand. Merging always puts the older run first.
// Only paliers[0, hauteur) are ever looked at, so a short list, such as a
// candidate's choices, costs no pass over all 64.
template <class Maillon>
Maillon* trier(Maillon* l) {
    Maillon* paliers[64];
    int hauteur = 0;
    while (l != nullptr) {
        Maillon* serie = l;
        Maillon* dernier = l;
        while (dernier->suiv != nullptr && !avant(dernier->suiv, dernier)) dernier = dernier->suiv;
        l = dernier->suiv;
        dernier->suiv = nullptr;
        int i = 0;
        for (; i < hauteur && i < 63 && paliers[i] != nullptr; ++i) {
            serie = fusionner(paliers[i], serie);
            paliers[i] = nullptr;
        }
        if (i == hauteur && hauteur < 64) paliers[hauteur++] = nullptr;
        paliers[i] = fusionner(paliers[i], serie);
    }
    Maillon* resultat = nullptr;
    for (int i = 0; i < hauteur; ++i)
        if (paliers[i] != nullptr) resultat = fusionner(paliers[i], resultat);
    return resultat;
}


// Inserts `m` after every node whose key is not greater than its own.
template <class Maillon>
Maillon* insererEnOrdre(Maillon* l, Maillon* m) {
    Maillon** lien = &l;
    while (*lien != nullptr && !avant(m, *lien)) lien = &(*lien)->suiv;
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
    MaillonCandidat* m = CreerMaillonCandidat(c);
    m->suiv = l;
    return m;
}

ListeCandidat Insert(ListeCandidat l, Candidat c) {
    return insererEnOrdre(l, CreerMaillonCandidat(c));
}

ListeChoix InsertTC(ListeChoix l, Choix c) {
    MaillonChoix* m = CreerMaillonChoix(c);
    m->suiv = l;
    return m;
}

ListeChoix InsertC(ListeChoix l, Choix c) {
    return insererEnOrdre(l, CreerMaillonChoix(c));
}

MaillonCandidat* recherchenom(ListeCandidat l, const char* nom) {
    while (l != nullptr && strcmp(l->cand.nom, nom) != 0) l = l->suiv;
    return l;
}

MaillonCandidat* recherchenum(ListeCandidat l, int numero) {
    while (l != nullptr && l->cand.numero != numero) l = l->suiv;
    return l;
}

ListeCandidat TrierListeCandidat(ListeCandidat l) { return trier(l); }

ListeChoix TrierListeChoix(ListeChoix l) { return trier(l); }

ListeCandidat FusionListeCandidat(ListeCandidat a, ListeCandidat b) { return fusionner(a, b); }

void LibererListeChoix(ListeChoix l) {
    while (l != nullptr) {
        MaillonChoix* suivant = l->suiv;
        libererNoeud(l);
        l = suivant;
    }
}

void LibererListeCandidat(ListeCandidat l) {
    Eclaireur e;
    partir(e, l);
    while (l != nullptr) {
        avancer(e);
        MaillonCandidat* suivant = l->suiv;
        LibererListeChoix(l->cand.choix);
        libererNoeud(l);
        l = suivant;
    }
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

void AffListeCandidat(ListeCandidat l) {
    SortieConsole s;
    Eclaireur e;
    partir(e, l);
    for (; l != nullptr; l = l->suiv) {
        avancer(e);
        ecrireNoeudListing(s.t, l);
    }
}
