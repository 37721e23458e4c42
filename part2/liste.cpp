// liste.cpp - the register: node allocation, the ordered lists, the lookups
// and the console listing.
#include <cstdlib>
#include <cstring>

#include "part2.h"
#include "texte.h"

namespace {

[[noreturn]] void plusDeMemoire() {
    fputs("pb malloc", stdout);
    exit(-1);
}

// Nodes come from blocks of many nodes rather than one heap chunk each: a
// register of millions of nodes then costs little more than its records.
// Freed nodes are reused; when no node of a kind is alive any more, its
// blocks go back to the heap. Sanitizer builds take one heap chunk per node
// so that every misuse of a node is caught.
#if defined(__SANITIZE_ADDRESS__)
#define PART2_NOEUD_PAR_NOEUD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PART2_NOEUD_PAR_NOEUD 1
#endif
#endif

template <class Maillon>
struct Reserve {
    Maillon* libres = nullptr;   // freed nodes, linked through suiv
    char* prochain = nullptr;    // room left in the newest block
    char* finBloc = nullptr;
    void* blocs = nullptr;       // every block, linked through its first word
    size_t vivants = 0;          // nodes handed out and not freed
    size_t tailleBloc = 64;      // nodes in the next block; grows to a cap
};

constexpr size_t ENTETE_BLOC = 16;  // the link to the next block, padded for alignment
constexpr size_t MAX_NOEUDS_BLOC = 8192;

template <class Maillon>
Maillon* allouer(Reserve<Maillon>& r) {
#ifdef PART2_NOEUD_PAR_NOEUD
    (void)r;
    return static_cast<Maillon*>(malloc(sizeof(Maillon)));
#else
    Maillon* m = r.libres;
    if (m != nullptr) {
        r.libres = m->suiv;
    } else {
        if (r.prochain == r.finBloc) {
            char* bloc = static_cast<char*>(malloc(ENTETE_BLOC + r.tailleBloc * sizeof(Maillon)));
            if (bloc == nullptr) return nullptr;
            memcpy(bloc, &r.blocs, sizeof r.blocs);
            r.blocs = bloc;
            r.prochain = bloc + ENTETE_BLOC;
            r.finBloc = r.prochain + r.tailleBloc * sizeof(Maillon);
            if (r.tailleBloc < MAX_NOEUDS_BLOC) r.tailleBloc *= 2;
        }
        m = reinterpret_cast<Maillon*>(r.prochain);
        r.prochain += sizeof(Maillon);
    }
    ++r.vivants;
    return m;
#endif
}

template <class Maillon>
void liberer(Reserve<Maillon>& r, Maillon* m) {
#ifdef PART2_NOEUD_PAR_NOEUD
    (void)r;
    free(m);
#else
    m->suiv = r.libres;
    r.libres = m;
    if (--r.vivants > 0) return;
    while (r.blocs != nullptr) {
        void* suivant;
        memcpy(&suivant, r.blocs, sizeof suivant);
        free(r.blocs);
        r.blocs = suivant;
    }
    r = Reserve<Maillon>{};
#endif
}

Reserve<MaillonCandidat> reserveCandidats;
Reserve<MaillonChoix> reserveChoix;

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
template <class Maillon>
Maillon* trier(Maillon* l) {
    Maillon* paliers[64] = {};
    while (l != nullptr) {
        Maillon* serie = l;
        Maillon* dernier = l;
        while (dernier->suiv != nullptr && !avant(dernier->suiv, dernier)) dernier = dernier->suiv;
        l = dernier->suiv;
        dernier->suiv = nullptr;
        int i = 0;
        for (; i < 63 && paliers[i] != nullptr; ++i) {
            serie = fusionner(paliers[i], serie);
            paliers[i] = nullptr;
        }
        paliers[i] = fusionner(paliers[i], serie);
    }
    Maillon* resultat = nullptr;
    for (Maillon* palier : paliers)
        if (palier != nullptr) resultat = fusionner(palier, resultat);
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

void ecrireCandidatListing(Tampon& t, const Candidat& c) {
    ecrireEntier(t, c.numero);
    ecrireOctet(t, '\n');
    ecrireTexte(t, c.nom);
    ecrireOctet(t, '\n');
    ecrireTexte(t, c.prenom);
    ecrireOctet(t, '\n');
    ecrireMoyenne(t, c.moyMaths);
    ecrireOctet(t, '\t');
    ecrireMoyenne(t, c.moyFrancais);
    ecrireOctet(t, '\t');
    ecrireMoyenne(t, c.moyAnglais);
    ecrireOctet(t, '\t');
    ecrireMoyenne(t, c.moySpecialite);
    ecrireOctet(t, '\n');
    ecrireEntier(t, c.nbChoix);
    ecrireOctet(t, '\n');
}

void ecrireChoixListing(Tampon& t, const Choix& c) {
    ecrireTexte(t, c.ville);
    ecrireOctets(t, " \n", 2);
    ecrireTexte(t, c.departement);
    ecrireOctets(t, " \n", 2);
    ecrireEntier(t, c.valeur1);
    ecrireOctets(t, " \n", 2);
    ecrireEntier(t, c.valeur2);
    ecrireOctets(t, " \n", 2);
}

void ecrireListeChoixListing(Tampon& t, ListeChoix l) {
    for (; l != nullptr; l = l->suiv) ecrireChoixListing(t, l->ch);
}

// A writer on standard output, flushed into stdout's own buffer so that the
// listing keeps its place among the other printed lines.
struct SortieConsole {
    Tampon t;
    SortieConsole() { t.flux = stdout; }
    ~SortieConsole() { viderTampon(t); }
};

}  // namespace

MaillonCandidat* CreerMaillonCandidat(const Candidat& c) {
    MaillonCandidat* m = allouer(reserveCandidats);
    if (m == nullptr) plusDeMemoire();
    m->cand = c;
    m->suiv = nullptr;
    return m;
}

MaillonChoix* CreerMaillonChoix(const Choix& c) {
    MaillonChoix* m = allouer(reserveChoix);
    if (m == nullptr) plusDeMemoire();
    m->ch = c;
    m->suiv = nullptr;
    return m;
}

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
        liberer(reserveChoix, l);
        l = suivant;
    }
}

void LibererListeCandidat(ListeCandidat l) {
    while (l != nullptr) {
        MaillonCandidat* suivant = l->suiv;
        LibererListeChoix(l->cand.choix);
        liberer(reserveCandidats, l);
        l = suivant;
    }
}

ListeChoix SupprimerChoix(ListeChoix l, MaillonChoix* m) {
    MaillonChoix** lien = &l;
    while (*lien != nullptr && *lien != m) lien = &(*lien)->suiv;
    if (*lien == nullptr) return l;
    *lien = m->suiv;
    liberer(reserveChoix, m);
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
    for (; l != nullptr; l = l->suiv) {
        ecrireCandidatListing(s.t, l->cand);
        if (l->cand.choix == nullptr) ecrireOctets(s.t, "whybitch", 8);
        ecrireListeChoixListing(s.t, l->cand.choix);
    }
}
