// tableau.cpp - the register as the clerk reads it.
#include "guichet/tableau.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "part2/pliage.h"
#include "part2/reponses.h"
#include "part2/textes.h"

using namespace textes;

namespace {

// Characters, not bytes, make the width of a column on a terminal.
size_t caracteres(const char* texte) {
    size_t n = 0;
    for (const char* p = texte; *p != '\0'; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

// A text of 19 bytes is never wider than 19 characters: the surname's
// column leaves it a blank before the first name, the first name's before
// the averages, which are right-aligned with blanks in front.
void colonne(FILE* f, const char* texte, size_t largeur) {
    static constexpr char BLANCS[] = "                    ";
    fputs(texte, f);
    const size_t n = caracteres(texte);
    if (n < largeur) fwrite(BLANCS, 1, std::min(largeur - n, sizeof BLANCS - 1), f);
}

void ligneCandidat(FILE* f, const Candidat& c) {
    fprintf(f, TABLEAU_NUMERO, c.numero);
    colonne(f, c.nom, 20);
    colonne(f, c.prenom, 19);
    fprintf(f, TABLEAU_MOYENNES, virgule(c.moyMaths).c_str(), virgule(c.moyFrancais).c_str(),
           virgule(c.moyAnglais).c_str(), virgule(c.moySpecialite).c_str(), c.nbChoix);
}

// Hundredths beyond any average's, short of what a long holds four times
// over: a file written by another program may hold 1e30, -5, inf or nan,
// which rank by this bound and are shown as they are stored.
constexpr double BORNE_CENTIEMES = 1e15;

// Hundredths, as the file keeps an average; out of the bound, the bound.
double centiemes(float moyenne) {
    const double c = std::round(static_cast<double>(moyenne) * 100);
    return std::clamp(c, -BORNE_CENTIEMES, BORNE_CENTIEMES);
}

// The mean of the four averages in hundredths, rounded as it is shown:
// candidates shown with the same mean are ordered by surname, whatever
// a float sum would have made of the digits behind. An average out of the
// bound ranks by the bound, then by the mean as stored; a mean that is no
// number (a NaN average, or two infinities of opposite signs) after every
// other.
struct Moyenne {
    long cle;
    double reste;      // 0, or for an average out of the bound, the mean as stored
    bool telleQuelle;  // every average a plain number of hundredths: the mean is shown from `cle`
};

Moyenne moyenneDe(const Candidat& c) {
    const float notes[] = {c.moyMaths, c.moyFrancais, c.moyAnglais, c.moySpecialite};
    double somme = 0, brute = 0;
    bool telleQuelle = true;
    for (float n : notes) {
        telleQuelle = telleQuelle && std::fabs(static_cast<double>(n)) * 100 < BORNE_CENTIEMES;  // false for NaN
        if (!std::isnan(n)) somme += centiemes(n);
        brute += static_cast<double>(n) / 4;
    }
    if (std::isnan(brute)) return {LONG_MIN, 0, false};
    const long cle = static_cast<long>(std::floor((somme + 2) / 4));  // a file may hold negative ones
    return {cle, telleQuelle ? 0 : brute, telleQuelle};
}

std::string enVirgule(const Moyenne& m) {
    // The mean of four floats lies among them: it is a float's value.
    if (!m.telleQuelle) return virgule(m.cle == LONG_MIN ? NAN : static_cast<float>(m.reste));
    char texte[32];
    const long absolu = m.cle < 0 ? -m.cle : m.cle;
    snprintf(texte, sizeof texte, "%s%ld,%02ld", m.cle < 0 ? "-" : "", absolu / 100, absolu % 100);
    return texte;
}

// A course's candidates in the order the clerk reads them: mean first,
// highest first; then surname as the searches compare it (case and
// accents aside, Émile among the e), then its bytes, then the number.
struct Retenu {
    Moyenne moyenne;
    std::string nomPlie;
    const Candidat* candidat;
};

bool avant(const Retenu& a, const Retenu& b) {
    if (a.moyenne.cle != b.moyenne.cle) return a.moyenne.cle > b.moyenne.cle;
    if (a.moyenne.reste != b.moyenne.reste) return a.moyenne.reste > b.moyenne.reste;
    if (a.nomPlie != b.nomPlie) return a.nomPlie < b.nomPlie;
    if (const int ordre = strcmp(a.candidat->nom, b.candidat->nom)) return ordre < 0;
    return a.candidat->numero < b.candidat->numero;
}

// An empty criterion takes any; otherwise as the clerk types it, case,
// accents and the kind of space aside.
bool convient(const char* champ, const std::string& critere) {
    return critere.empty() || plier(champ) == critere;
}

bool aChoisi(const Candidat& c, const std::string& ville, const std::string& departement) {
    for (ListeChoix m = c.choix; m != nullptr; m = m->suiv)
        if (convient(m->ch.ville, ville) && convient(m->ch.departement, departement)) return true;
    return false;
}

}  // namespace

FicheVue voir(const MaillonCandidat* m) {
    FicheVue v;
    v.fiche = m->cand;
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
    // A reader gone (the clerk quit the pager) ends the listing: the rest of
    // a big register would be formatted for nobody while the menu waits.
    for (; l != nullptr && !ferror(f); l = l->suiv) {
        ligneCandidat(f, l->cand);
        for (ListeChoix m = l->cand.choix; m != nullptr; m = m->suiv)
            fprintf(f, TABLEAU_CHOIX, m->ch.ville, m->ch.departement, m->ch.valeur1, m->ch.valeur2);
    }
}

void afficherFormation(ListeCandidat l, const char* ville, const char* departement) {
    const std::string v = plier(ville), d = plier(departement);
    std::vector<Retenu> retenus;
    for (; l != nullptr; l = l->suiv)
        if (aChoisi(l->cand, v, d)) retenus.push_back({moyenneDe(l->cand), plier(l->cand.nom), &l->cand});
    printf(FORMATION_TITRE, *ville != '\0' ? ville : TOUTES, *departement != '\0' ? departement : TOUS);
    if (retenus.empty()) {
        fputs(FORMATION_VIDE, stdout);
        return;
    }
    std::sort(retenus.begin(), retenus.end(), avant);
    for (const Retenu& r : retenus)
        printf(FORMATION_LIGNE, enVirgule(r.moyenne).c_str(), r.candidat->numero, r.candidat->nom,
               r.candidat->prenom);
}
