// tri.cpp - the register's order kept by the links: the stable merge sort
// of a list, the merge of two registers, and the array of a register's nodes
// found by its links.
#include "socle/tri.h"

#include <cstdlib>

namespace {

// Merges two sorted lists; on equal keys the node of `a` goes first, which
// keeps the sort stable when `a` holds the older nodes.
template <class Maillon>
Maillon* fusionner(Maillon* a, Maillon* b) {
    Maillon* tete = nullptr;
    Maillon** queue = &tete;
    while (a != nullptr && b != nullptr) {
        if (cleAvant(b, a)) {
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
        while (dernier->suiv != nullptr && !cleAvant(dernier->suiv, dernier)) dernier = dernier->suiv;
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

}  // namespace

void libererOrdre(Ordre& o) {
    free(o.noeuds);
    o = Ordre{};
}

bool ordreParLesLiens(ListeCandidat l, Ordre& o) {
    o = Ordre{};
    // One walk, the array growing as it goes: where memory order is not
    // list order each step waits on memory, so the list is not walked a
    // second time to be counted first.
    size_t capacite = 0;
    for (; l != nullptr; l = l->suiv) {
        if (o.nombre == capacite) {
            capacite = capacite == 0 ? 4096 : 2 * capacite;
            auto* plus = static_cast<MaillonCandidat**>(realloc(o.noeuds, capacite * sizeof *o.noeuds));
            if (plus == nullptr) {
                libererOrdre(o);
                return false;
            }
            o.noeuds = plus;
        }
        o.noeuds[o.nombre++] = l;
    }
    return true;
}

ListeCandidat TrierListeCandidat(ListeCandidat l) { return trier(l); }

ListeChoix TrierListeChoix(ListeChoix l) { return trier(l); }

ListeCandidat FusionListeCandidat(ListeCandidat a, ListeCandidat b) { return fusionner(a, b); }
