// tableau.cpp - the register as the clerk reads it.
#include "tableau.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "pliage.h"
#include "reponses.h"
#include "textes_guichet.h"

namespace {

// Characters, not bytes, make the width of a column on a terminal.
size_t caracteres(const char* texte) {
    size_t n = 0;
    // In UTF-8 each byte after the first of a character has the form 10xxxxxx; skipping those
    // counts "é" (C3 A9) once.
    for (const char* p = texte; *p != '\0'; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

void colonne(FILE* f, const char* texte, size_t largeur) {
    fputs(texte, f);
    // Nothing is cut: "Élise" has 6 bytes but 5 characters, so a width of 21 adds 16 spaces, while
    // a text of 21 characters or more gets none and pushes the next column right.
    for (size_t n = caracteres(texte); n < largeur; ++n) putc(' ', f);
}

void ligneCandidat(FILE* f, const Candidat& c) {
    fprintf(f, TABLEAU_NUMERO, c.numero);
    colonne(f, c.nom, 21);
    colonne(f, c.prenom, 21);
    fprintf(f, TABLEAU_MOYENNES, virgule(c.moyMaths).c_str(), virgule(c.moyFrancais).c_str(),
           virgule(c.moyAnglais).c_str(), virgule(c.moySpecialite).c_str(), c.nbChoix);
}

float moyenneDe(const Candidat& c) { return (c.moyMaths + c.moyFrancais + c.moyAnglais + c.moySpecialite) / 4; }

// An empty criterion takes any; otherwise as the clerk types it, case,
// accents and the kind of space aside.
bool convient(const char* champ, const std::string& critere) {
    // Only the field is folded here, so the caller must pass a criterion that has already been
    // through plier.
    return critere.empty() || plier(champ) == critere;
}

bool aChoisi(const Candidat& c, const std::string& ville, const std::string& departement) {
    // Both criteria must hold on the same choice: a town from one and a department from another do
    // not count. A candidate without choices is not retained, even when both criteria are empty.
    for (ListeChoix m = c.choix; m != nullptr; m = m->suiv)
        if (convient(m->ch.ville, ville) && convient(m->ch.departement, departement)) return true;
    return false;
}

}  // namespace

FicheVue voir(const MaillonCandidat* m) {
    FicheVue v;
    v.fiche = m->cand;
    // The copied structure would still point at the register's own list. Clearing the pointer
    // leaves the choices only in the vector, from which the count is then taken.
    v.fiche.choix = nullptr;
    for (ListeChoix c = m->cand.choix; c != nullptr; c = c->suiv) v.choix.push_back(c->ch);
    v.fiche.nbChoix = static_cast<int>(v.choix.size());
    return v;
}

void afficherFiche(const FicheVue& v) {
    const Candidat& c = v.fiche;
    printf(FICHE_TITRE, c.numero, c.nom, c.prenom);
    printf(FICHE_MOYENNES, virgule(c.moyMaths).c_str(), virgule(c.moyFrancais).c_str(),
           virgule(c.moyAnglais).c_str(), virgule(c.moySpecialite).c_str());
    fputs(v.choix.empty() ? FICHE_SANS_CHOIX : FICHE_CHOIX, stdout);
    for (size_t i = 0; i < v.choix.size(); ++i)
        printf(FICHE_UN_CHOIX, static_cast<int>(i + 1), v.choix[i].ville, v.choix[i].departement,
               v.choix[i].valeur1, v.choix[i].valeur2);
}

void afficherTableau(FILE* f, ListeCandidat l) {
    if (l == nullptr) {
        fputs(REGISTRE_SANS_CANDIDAT, f);
        return;
    }
    fputs(EN_TETE_TABLEAU, f);
    for (; l != nullptr; l = l->suiv) {
        ligneCandidat(f, l->cand);
        for (ListeChoix m = l->cand.choix; m != nullptr; m = m->suiv)
            fprintf(f, TABLEAU_CHOIX, m->ch.ville, m->ch.departement, m->ch.valeur1, m->ch.valeur2);
    }
}

void afficherFormation(ListeCandidat l, const char* ville, const char* departement) {
    const std::string v = plier(ville), d = plier(departement);
    // These point into the list's nodes, so sorting moves no candidate, and they hold only while
    // the list is left unchanged.
    std::vector<const Candidat*> retenus;
    for (; l != nullptr; l = l->suiv)
        if (aChoisi(l->cand, v, d)) retenus.push_back(&l->cand);
    printf(FORMATION_TITRE, *ville != '\0' ? ville : TOUTES, *departement != '\0' ? departement : TOUS);
    if (retenus.empty()) {
        fputs(FORMATION_VIDE, stdout);
        return;
    }
    // Highest mean first, then surname in byte order; the stable sort keeps list order for what is
    // still equal. Means are compared unrounded, so 13.01 goes before 13 whatever the surnames.
    std::stable_sort(retenus.begin(), retenus.end(), [](const Candidat* a, const Candidat* b) {
        const float ma = moyenneDe(*a), mb = moyenneDe(*b);
        if (ma != mb) return ma > mb;
        return strcmp(a->nom, b->nom) < 0;
    });
    for (const Candidat* c : retenus)
        printf(FORMATION_LIGNE, virgule(moyenneDe(*c)).c_str(), c->numero, c->nom, c->prenom);
}
