// tableau.cpp - the register as the clerk reads it.
#include "guichet/tableau.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "guichet/ecran.h"
#include "guichet/ordre.h"
#include "part2/pliage.h"
#include "socle/eclaireur.h"
#include "socle/parallele.h"
#include "socle/tampon.h"
#include "socle/visible.h"
#include "part2/reponses.h"
#include "part2/textes.h"

using namespace textes;

namespace {

// The formatters below write at a pointer into room made for a whole
// line, and return the end of what they wrote: a register of a million is
// shown in about two hundred million bytes, and a capacity checked at
// each of them costs more than the formatting.

// Room for a line of the table or of a course's list, whatever its fields
// hold: a text field escaped at most VISIBLE_AU_PLUS bytes a byte and its
// blanks, an average as long as any float makes it (PLACE_MOYENNE,
// tampon.h), a number, and past the end the whole buffer that the
// right-aligned copy below writes.
constexpr size_t PLACE_CHAMP_VU = VISIBLE_AU_PLUS * (TAILLE_TEXTE - 1) + 24;
constexpr size_t PLACE_NOMBRE = 24;
constexpr size_t PLACE_CHIFFRES = 32;
constexpr size_t PLACE_LIGNE = 4 * PLACE_CHAMP_VU + 4 * PLACE_MOYENNE + 4 * PLACE_NOMBRE + 2 * PLACE_CHIFFRES;

char* blancs(char* p, size_t n) {
    memset(p, ' ', n);
    return p + n;
}

char* ecrireTexte(char* p, const char* texte) {
    const size_t n = strlen(texte);
    memcpy(p, texte, n);
    return p + n;
}

// The columns of a stored text are those of what is shown of it
// (visible.h): an escape widens a name, and the columns after it move by
// as much, at least one blank apart.
char* colonne(char* p, const char (&champ)[TAILLE_TEXTE], size_t largeur) {
    size_t n;
    p = ecrireChampVisible(p, champ, n);
    return blancs(p, n < largeur ? largeur - n : 1);
}

char* champ(char* p, const char (&texte)[TAILLE_TEXTE]) {
    size_t colonnes;
    return ecrireChampVisible(p, texte, colonnes);
}

// `texte`, of k bytes in a buffer of PLACE_MOYENNE bytes (all of them
// read), right-aligned in `largeur` columns (at most 16): copied whole, as
// the room of a line allows, since a copy of a known size costs less than
// one of k bytes.
char* aDroite(char* p, const char* texte, size_t k, size_t largeur) {
    memset(p, ' ', 16);
    if (k < largeur) p += largeur - k;
    if (k <= PLACE_CHIFFRES) memcpy(p, texte, PLACE_CHIFFRES);
    else memcpy(p, texte, k);
    return p + k;
}

// `n` right-aligned in `largeur` columns.
char* nombreADroite(char* p, long long n, size_t largeur) {
    char chiffres[PLACE_MOYENNE];
    const auto fin = std::to_chars(chiffres, chiffres + sizeof chiffres, n).ptr;
    return aDroite(p, chiffres, static_cast<size_t>(fin - chiffres), largeur);
}

// An average as virgule() writes it, by the module's own formatter of
// averages (tampon.h), the point made a comma.
char* moyenneADroite(char* p, float moyenne, size_t largeur) {
    char texte[PLACE_MOYENNE];
    const size_t k = formaterMoyenne(texte, moyenne);
    if (k >= 3 && texte[k - 3] == '.') texte[k - 3] = ',';
    else if (char* point = static_cast<char*>(memchr(texte, '.', k))) *point = ',';
    return aDroite(p, texte, k, largeur);
}

// The bytes a task formats, in room made ahead and never cleared.
class Lignes {
public:
    // Room for `n` more bytes: where they go.
    char* place(size_t n) {
        if (taille_ + n > capacite_) grandir(taille_ + n);
        return octets_.get() + taille_;
    }
    // The bytes up to `fin` are written.
    void conclure(const char* fin) { taille_ = static_cast<size_t>(fin - octets_.get()); }
    void vider() { taille_ = 0; }
    const char* octets() const { return octets_.get(); }
    size_t taille() const { return taille_; }

private:
    void grandir(size_t besoin) {
        const size_t capacite = std::max(besoin, 2 * capacite_ + 4096);
        std::unique_ptr<char[]> plus(new char[capacite]);
        if (taille_ > 0) memcpy(plus.get(), octets_.get(), taille_);
        octets_ = std::move(plus);
        capacite_ = capacite;
    }
    std::unique_ptr<char[]> octets_;
    size_t taille_ = 0, capacite_ = 0;
};

void ligneCandidat(Lignes& lignes, const Candidat& c) {
    char* p = lignes.place(PLACE_LIGNE);
    p = nombreADroite(p, c.numero, 7);
    *p++ = ' ';
    p = colonne(p, c.nom, 20);
    p = colonne(p, c.prenom, 19);
    p = moyenneADroite(p, c.moyMaths, 6);
    p = moyenneADroite(p, c.moyFrancais, 6);
    p = moyenneADroite(p, c.moyAnglais, 6);
    p = moyenneADroite(p, c.moySpecialite, 6);
    p = nombreADroite(p, c.nbChoix, 6);
    *p++ = '\n';
    lignes.conclure(p);
    for (ListeChoix m = c.choix; m != nullptr; m = m->suiv) {
        p = lignes.place(PLACE_LIGNE);
        p = ecrireTexte(p, "        - ");
        p = champ(p, m->ch.ville);
        p = ecrireTexte(p, ", ");
        p = champ(p, m->ch.departement);
        p = ecrireTexte(p, " (");
        p = nombreADroite(p, m->ch.valeur1, 0);
        p = ecrireTexte(p, ", ");
        p = nombreADroite(p, m->ch.valeur2, 0);
        p = ecrireTexte(p, ")\n");
        lignes.conclure(p);
    }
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
// highest first; then as a French directory (ordre.h).
struct Retenu {
    Moyenne moyenne;
    uint32_t indice;  // of the candidate, among those retained
    const Choix* choix;
};

// An empty criterion takes any; otherwise as the clerk types it, case,
// accents and the kind of space aside.
bool convient(const char* champ, const std::string& critere) {
    return critere.empty() || plier(champ) == critere;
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
    dire(FICHE_TITRE, c.numero, c.nom, c.prenom);
    dire(FICHE_MOYENNES, virgule(c.moyMaths).c_str(), virgule(c.moyFrancais).c_str(),
         virgule(c.moyAnglais).c_str(), virgule(c.moySpecialite).c_str());
    fputs(v.choix.empty() ? FICHE_SANS_CHOIX : FICHE_CHOIX, stdout);
    for (size_t i = 0; i < v.choix.size(); ++i)
        dire(FICHE_UN_CHOIX, static_cast<int>(i + 1), v.choix[i].ville, v.choix[i].departement, v.choix[i].valeur1,
             v.choix[i].valeur2);
}

void afficherTableau(FILE* f, ListeCandidat l) {
    if (l == nullptr) {
        fputs(REGISTRE_SANS_CANDIDAT, f);
        return;
    }
    std::vector<const Candidat*> candidats = candidatsDe(l);
    rangerEnFrancais(candidats);
    fputs(EN_TETE_TABLEAU, f);
    // The lines formatted a round at a time on the threads, and written in
    // order on a thread of its own while the next round is formatted: the
    // pipe to the pager takes them at its pace. A reader gone (the clerk
    // quit the pager) ends the listing: the rest of a big register would
    // be formatted for nobody while the menu waits.
    constexpr size_t PAR_PART = 4096, PARTS = 32;
    struct Tour {
        Lignes parts[PARTS];
        size_t nombre = 0;
        FILE* flux = nullptr;
    };
    Tour tours[2];
    Aide ecrivain;
    bool enCours = false;
    const auto ecrireTour = [](void* p) -> void* {
        Tour& t = *static_cast<Tour*>(p);
        for (size_t k = 0; k < t.nombre && !ferror(t.flux); ++k) fwrite(t.parts[k].octets(), 1, t.parts[k].taille(), t.flux);
        return nullptr;
    };
    size_t rond = 0;
    for (size_t debut = 0; debut < candidats.size() && !ferror(f); debut += PAR_PART * PARTS, rond ^= 1) {
        Tour& t = tours[rond];
        const size_t fin = std::min(candidats.size(), debut + PAR_PART * PARTS);
        t.nombre = (fin - debut + PAR_PART - 1) / PAR_PART;
        t.flux = f;
        auto formater = [&](size_t k) {
            Lignes& lignes = t.parts[k];
            lignes.vider();
            const size_t dernier = std::min(fin, debut + (k + 1) * PAR_PART);
            // In French order the records lie anywhere in memory: asked for
            // ahead, as the walks of the module do (eclaireur.h).
            for (size_t i = debut + k * PAR_PART; i < dernier; ++i) {
                if (i + Eclaireur::AVANCE < dernier)
                    precharger(reinterpret_cast<uintptr_t>(candidats[i + Eclaireur::AVANCE]), sizeof(Candidat));
                if (i + Eclaireur::AVANCE_CHOIX < dernier) prechargerChoix(*candidats[i + Eclaireur::AVANCE_CHOIX]);
                ligneCandidat(lignes, *candidats[i]);
            }
        };
        if (t.nombre > 1) enParallele(t.nombre, formater);
        else formater(0);
        if (enCours) attendreAide(ecrivain);
        enCours = lancerAide(ecrivain, ecrireTour, &t);
        if (!enCours) ecrireTour(&t);  // no thread to be had: written here
    }
    if (enCours) attendreAide(ecrivain);
}

namespace {

// The stored spelling of the course asked: the first choice that matches
// it, or what was typed when none does.
const char* orthographe(const std::vector<Retenu>& retenus, const char* tape, bool ville) {
    if (*tape == '\0' || retenus.empty()) return tape;
    return ville ? retenus[0].choix->ville : retenus[0].choix->departement;
}

}  // namespace

void afficherFormation(FILE* f, ListeCandidat l, const char* ville, const char* departement) {
    const std::string v = plier(ville), d = plier(departement);
    std::vector<const Candidat*> candidats;
    std::vector<Retenu> retenus;
    for (; l != nullptr; l = l->suiv)
        for (ListeChoix m = l->cand.choix; m != nullptr; m = m->suiv)
            if (convient(m->ch.ville, v) && convient(m->ch.departement, d)) {
                retenus.push_back({moyenneDe(l->cand), static_cast<uint32_t>(candidats.size()), &m->ch});
                candidats.push_back(&l->cand);
            }
    const bool toutesVilles = *ville == '\0', tousDepartements = *departement == '\0';
    const std::string titre = former(FORMATION_TITRE, toutesVilles ? TOUTES : orthographe(retenus, ville, true),
                                     tousDepartements ? TOUS : orthographe(retenus, departement, false),
                                     enGroupes(static_cast<long long>(retenus.size())).c_str(),
                                     retenus.size() > 1 ? "s" : "");
    fputs(titre.c_str(), f);
    if (retenus.empty()) {
        fputs(FORMATION_VIDE, f);
        return;
    }
    const ClesFrancaises cles = clesFrancaises(candidats);
    std::sort(retenus.begin(), retenus.end(), [&](const Retenu& a, const Retenu& b) {
        if (a.moyenne.cle != b.moyenne.cle) return a.moyenne.cle > b.moyenne.cle;
        if (a.moyenne.reste != b.moyenne.reste) return a.moyenne.reste > b.moyenne.reste;
        return avantEnFrancais(cles, a.indice, b.indice);
    });
    // The town when all towns are asked, the department when all are; both
    // for any course, on a line of their own beneath.
    const bool colonneVille = toutesVilles && !tousDepartements, colonneDepartement = tousDepartements && !toutesVilles;
    std::string ligne = FORMATION_EN_TETE;
    if (colonneVille) ligne += FORMATION_EN_TETE_VILLE;
    if (colonneDepartement) ligne += FORMATION_EN_TETE_DEPARTEMENT;
    ligne += '\n';
    fputs(ligne.c_str(), f);
    for (size_t i = 0; i < retenus.size() && !ferror(f); ++i) {
        const Retenu& r = retenus[i];
        const Candidat& c = *candidats[r.indice];
        char texte[2 * PLACE_LIGNE];
        char* p = texte;
        const std::string moyenne = enVirgule(r.moyenne);
        char chiffres[PLACE_MOYENNE] = {};  // aDroite copies a whole buffer of that size
        const size_t k = std::min(moyenne.size(), sizeof chiffres);
        memcpy(chiffres, moyenne.data(), k);
        p = aDroite(p, chiffres, k, 7);
        *p++ = ' ';
        p = nombreADroite(p, c.numero, 10);
        p = blancs(p, 2);
        p = colonne(p, c.nom, 20);
        if (colonneVille || colonneDepartement) p = colonne(p, c.prenom, 20);
        else p = champ(p, c.prenom);
        if (colonneVille) p = champ(p, r.choix->ville);
        if (colonneDepartement) p = champ(p, r.choix->departement);
        while (p > texte && p[-1] == ' ') --p;
        *p++ = '\n';
        if (toutesVilles && tousDepartements) {
            p = ecrireTexte(p, FORMATION_RETRAIT);
            p = champ(p, r.choix->ville);
            p = ecrireTexte(p, ", ");
            p = champ(p, r.choix->departement);
            *p++ = '\n';
        }
        fwrite(texte, 1, static_cast<size_t>(p - texte), f);
    }
}
