// tableau.cpp - the register as the clerk reads it.
#include "guichet/tableau.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "guichet/pliage.h"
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

// Hundredths, as the file keeps an average.
long centiemes(float moyenne) { return lround(static_cast<double>(moyenne) * 100); }

// The mean of the four averages in hundredths, rounded as it is shown:
// candidates shown with the same mean are ordered by surname, whatever
// a float sum would have made of the digits behind.
long moyenneDe(const Candidat& c) {
    const long somme = centiemes(c.moyMaths) + centiemes(c.moyFrancais) + centiemes(c.moyAnglais) +
                       centiemes(c.moySpecialite);
    return static_cast<long>(std::floor((static_cast<double>(somme) + 2) / 4));  // a file may hold negative ones
}

std::string enVirgule(long centiemes) {
    char texte[32];
    const long absolu = centiemes < 0 ? -centiemes : centiemes;
    snprintf(texte, sizeof texte, "%s%ld,%02ld", centiemes < 0 ? "-" : "", absolu / 100, absolu % 100);
    return texte;
}

// A course's candidates in the order the clerk reads them: mean first,
// highest first; then surname as the searches compare it (case and
// accents aside, Émile among the e), then its bytes, then the number.
struct Retenu {
    long moyenne;
    std::string nomPlie;
    const Candidat* candidat;
};

bool avant(const Retenu& a, const Retenu& b) {
    if (a.moyenne != b.moyenne) return a.moyenne > b.moyenne;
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
