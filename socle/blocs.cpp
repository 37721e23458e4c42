// blocs.cpp - the block readers: the fast path over the bytes at hand, the
// directives where it gives way, and the faults they record.
#include "socle/blocs.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "socle/lecteur_rapide.h"
#include "socle/noeuds.h"
#include "socle/tri.h"

namespace {

// Where the reader stands, as a line of the file: at the end of input after
// a final line feed, that is the last line, not the empty one after it.
long ligneCourante(Lecteur& l) {
    if (l.cur != nullptr && l.cur == l.fin && l.cur[-1] == '\n' && regarder(l) < 0)
        return l.ligne - 1;
    return l.ligne;
}

}  // namespace

bool noter(Faute& f, Lecteur& l, Defaut d, Lu lu, const Rubrique* r) {
    f.defaut = d;
    f.lu = lu;
    f.rubrique = r;
    f.ligne = ligneCourante(l);
    return false;
}

// Checks the outcome of one directive; records a fault and returns false on failure.
bool verifier(Lu lu, Faute& f, Lecteur& l, const Rubrique& r) {
    return lu == Lu::ok || noter(f, l, Defaut::lecture, lu, &r);
}

// The French line that describes a fault.
void decrire(const Faute& f, int annonces, int lus, char (&motif)[TAILLE_MOTIF]) {
    const char* e = f.rubrique != nullptr && f.rubrique->feminin ? "e" : "";
    const char* nom = f.rubrique != nullptr ? f.rubrique->nom : "";
    switch (f.defaut) {
    case Defaut::aucun:
        motif[0] = '\0';
        return;
    case Defaut::suiviDeTexte:
        snprintf(motif, sizeof motif, "%s suivi%s d'autre chose que la fin de ligne", nom, e);
        return;
    case Defaut::blocsManquants:
        snprintf(motif, sizeof motif, "fin du fichier après %d des %d candidats annoncés", lus, annonces);
        return;
    case Defaut::apresDernier:
        snprintf(motif, sizeof motif, "texte après le dernier candidat");
        return;
    case Defaut::lecture:
        break;
    }
    switch (f.lu) {
    case Lu::fin: snprintf(motif, sizeof motif, "%s manquant%s", nom, e); break;
    case Lu::invalide: snprintf(motif, sizeof motif, "%s illisible", nom); break;
    case Lu::horsLimites: snprintf(motif, sizeof motif, "%s hors limites", nom); break;
    case Lu::tropLong: snprintf(motif, sizeof motif, "%s de plus de %d octets", nom, TAILLE_TEXTE - 1); break;
    case Lu::erreurES: snprintf(motif, sizeof motif, "erreur de lecture"); break;
    case Lu::ok: motif[0] = '\0'; break;
    }
}

namespace {

// ---------------------------------------------------------------- blocks

// "%*c" after a surname or a city: the byte must be its line end. At the end
// of input the line read that follows reports the missing line.
bool finirMot(Lecteur& l, Faute& f, const Rubrique& r) {
    int c = regarder(l);
    if (c == '\n') prendre(l);
    else if (c >= 0) return noter(f, l, Defaut::suiviDeTexte, Lu::ok, &r);
    return true;
}

// A choice block in its usual shape, in one go over the bytes at hand with
// the directives' own fast paths; on anything else nothing is taken (the
// fields may have been written) and the directives read the block.
bool lireBlocChoixRapide(Lecteur& l, Choix& c) {
    const unsigned char* const debut = l.cur;
    const long ligne = l.ligne;
    if (sauterBlancsRapide(l) && motRapide(l, c.ville) && finDeLigneRapide(l) && ligneRapide(l, c.departement) &&
        sauterBlancsRapide(l) && entierRapide(l, c.valeur1) && sauterBlancsRapide(l) &&
        entierRapide(l, c.valeur2) && octetRapide(l))
        return true;
    l.cur = debut;
    l.ligne = ligne;
    return false;
}

// The same for the fixed fields of a candidate block.
bool lireFixesRapide(Lecteur& l, Candidat& c) {
    const unsigned char* const debut = l.cur;
    const long ligne = l.ligne;
    if (sauterBlancsRapide(l) && entierRapide(l, c.numero) && sauterBlancsRapide(l) && motRapide(l, c.nom) &&
        finDeLigneRapide(l) && ligneRapide(l, c.prenom) && sauterBlancsRapide(l) && reelRapide(l, c.moyMaths) &&
        sauterBlancsRapide(l) && reelRapide(l, c.moyFrancais) && sauterBlancsRapide(l) &&
        reelRapide(l, c.moyAnglais) && sauterBlancsRapide(l) && reelRapide(l, c.moySpecialite) &&
        sauterBlancsRapide(l) && entierRapide(l, c.nbChoix) && octetRapide(l))
        return true;
    l.cur = debut;
    l.ligne = ligne;
    return false;
}

}  // namespace

bool lireBlocChoix(Lecteur& l, Choix& c, Faute& f) {
    if (lireBlocChoixRapide(l, c)) return true;
    return verifier(lireMot(l, c.ville), f, l, VILLE) && finirMot(l, f, VILLE) &&
           verifier(lireLigne(l, c.departement), f, l, DEPARTEMENT) &&
           verifier(lireEntier(l, c.valeur1), f, l, VALEUR) &&
           verifier(lireEntier(l, c.valeur2), f, l, VALEUR) && (sauterOctet(l), true);
}

// The averages and the count of choices: "%f %f %f %f %d%*c".
bool lireMoyennesEtNombre(Lecteur& l, Candidat& c, Faute& f) {
    return verifier(lireReel(l, c.moyMaths), f, l, MOYENNE) &&
           verifier(lireReel(l, c.moyFrancais), f, l, MOYENNE) &&
           verifier(lireReel(l, c.moyAnglais), f, l, MOYENNE) &&
           verifier(lireReel(l, c.moySpecialite), f, l, MOYENNE) &&
           verifier(lireEntier(l, c.nbChoix), f, l, NB_CHOIX) && (sauterOctet(l), true);
}

namespace {

#ifndef NDEBUG
// The promise of blocs.h: the count read is the length of the list made.
bool nombreEgalALaListe(const Candidat& c) {
    int n = 0;
    for (const MaillonChoix* m = c.choix; m != nullptr; m = m->suiv) ++n;
    return n == (c.nbChoix > 0 ? c.nbChoix : 0);
}
#endif

// A candidate's choices, when there are few, are read into an array, put
// in department order there, and only then given nodes, one after the
// other: the promise of blocs.h to the walks.
bool lireChoixEnTableau(Lecteur& l, Candidat& c, Faute& f) {
    Choix lus[CHOIX_EN_TABLEAU];
    for (int k = 0; k < c.nbChoix; ++k) {
        Choix ch{};
        if (!lireBlocChoix(l, ch, f)) return false;
        int j = k;
        // Strictly greater only move: equal departments keep file order.
        for (; j > 0 && strcmp(lus[j - 1].departement, ch.departement) > 0; --j) lus[j] = lus[j - 1];
        lus[j] = ch;
    }
    MaillonChoix** queue = &c.choix;
    for (int k = 0; k < c.nbChoix; ++k) {
        *queue = creerNoeud(lus[k]);
        queue = &(*queue)->suiv;
    }
    return true;
}

// The choice blocks of `c`, in department order. On a fault the choices
// read so far are freed.
bool lireChoixDe(Lecteur& l, Candidat& c, Faute& f) {
    c.choix = nullptr;
    if (c.nbChoix <= CHOIX_EN_TABLEAU) {
        const bool lu = lireChoixEnTableau(l, c, f);
        assert(!lu || nombreEgalALaListe(c));
        return lu;
    }
    MaillonChoix** queue = &c.choix;
    for (int k = 0; k < c.nbChoix; ++k) {
        Choix ch{};
        if (!lireBlocChoix(l, ch, f)) {
            LibererListeChoix(c.choix);
            c.choix = nullptr;
            return false;
        }
        *queue = creerNoeud(ch);
        queue = &(*queue)->suiv;
    }
    c.choix = TrierListeChoix(c.choix);
    assert(nombreEgalALaListe(c));
    return true;
}

}  // namespace

// One candidate block with its choices. `fin` is set when the input ends
// where a block would begin.
bool lireBlocCandidat(Lecteur& l, Candidat& c, Faute& f, bool& fin) {
    fin = false;
    if (lireFixesRapide(l, c)) return lireChoixDe(l, c, f);
    Lu lu = lireEntier(l, c.numero);
    fin = lu == Lu::fin;
    return verifier(lu, f, l, NUMERO) && verifier(lireMot(l, c.nom), f, l, NOM) &&
           finirMot(l, f, NOM) && verifier(lireLigne(l, c.prenom), f, l, PRENOM) &&
           lireMoyennesEtNombre(l, c, f) && lireChoixDe(l, c, f);
}

// The candidate blocks after the header, in file order. Stops at the first fault.
ListeCandidat lireBlocs(Lecteur& l, int annonces, Faute& f, int& lus) {
    ListeCandidat tete = nullptr;
    MaillonCandidat** queue = &tete;
    for (lus = 0; lus < annonces; ++lus) {
        Candidat c{};
        bool fin = false;
        if (!lireBlocCandidat(l, c, f, fin)) {
            if (fin) f.defaut = Defaut::blocsManquants;
            break;
        }
        *queue = creerNoeud(c);
        queue = &(*queue)->suiv;
    }
    return tete;
}

