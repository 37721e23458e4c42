// aller_retour.cpp - the round-trip property of the application file.
#include "aller_retour.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "part2/part2.h"

namespace {

// The reference formatting and parsing come from the C library in the "C"
// locale, whatever the process's, so that the writer is checked against
// printf itself rather than against its own arithmetic.
locale_t localeC() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// printf's "%.2f" of `v` widened to double, as the file must hold it.
std::string textePrintf(float v) {
    char t[80];
    locale_t avant = uselocale(localeC());
    snprintf(t, sizeof t, "%.2f", static_cast<double>(v));
    uselocale(avant);
    return t;
}

// The float nearest to the text `t`, as a faithful reader gets it.
float relire(const std::string& t) {
    return strtof_l(t.c_str(), nullptr, localeC());
}

// Equal as stored: NaNs match NaNs of the same sign, and -0 is not 0,
// because the file keeps the sign ("-0.00", "-nan").
bool memeReel(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Every byte of the field, the zeros after the text included: the loader
// clears a record before filling it, so a byte after the first zero is a
// byte of the file that the writer would drop.
bool memeTexte(const char (&a)[TAILLE_TEXTE], const char (&b)[TAILLE_TEXTE]) {
    return memcmp(a, b, TAILLE_TEXTE) == 0;
}

struct Charge {
    ListeCandidat l = nullptr;
    int n = 0;
    ErreurChargement erreur;
    bool ouvert = false;
    ~Charge() { LibererListeCandidat(l); }
};

void charger(const void* octets, size_t taille, Charge& c) {
    // fmemopen reads the bytes in place; "r" never writes to them.
    FILE* f = fmemopen(const_cast<void*>(octets), taille, "r");
    if (f == nullptr) return;
    c.ouvert = true;
    c.l = Chargementlistecandidat(f, nullptr, c.n, &c.erreur);
}

// What Save writes for (l, n): the header line, then saveC.
std::string ecrire(ListeCandidat l, int n) {
    char* octets = nullptr;
    size_t taille = 0;
    FILE* f = open_memstream(&octets, &taille);
    if (f == nullptr) abort();
    fprintf(f, "%d\n", n);
    saveC(l, f);
    fclose(f);
    std::string s(octets, taille);
    free(octets);
    return s;
}

// The same bytes, made field by field with printf: the writer's reference.
std::string ecrireReference(ListeCandidat l, int n) {
    std::string s = std::to_string(n) + "\n";
    for (; l != nullptr; l = l->suiv) {
        const Candidat& c = l->cand;
        s += std::to_string(c.numero) + "\n" + c.nom + "\n" + c.prenom + "\n";
        s += textePrintf(c.moyMaths) + "\t " + textePrintf(c.moyFrancais) + "\t " +
             textePrintf(c.moyAnglais) + "\t " + textePrintf(c.moySpecialite) + "\n";
        s += std::to_string(c.nbChoix) + "\n";
        for (ListeChoix ch = c.choix; ch != nullptr; ch = ch->suiv)
            s += std::string(ch->ch.ville) + "\n" + ch->ch.departement + "\n" +
                 std::to_string(ch->ch.valeur1) + "\n" + std::to_string(ch->ch.valeur2) + "\n";
    }
    return s;
}

// The register's own invariants after an accepted load.
std::string verifierForme(ListeCandidat l, int n) {
    long candidats = 0;
    for (ListeCandidat m = l; m != nullptr; m = m->suiv, ++candidats) {
        if (m->suiv != nullptr && strcmp(m->cand.nom, m->suiv->cand.nom) > 0)
            return "candidats hors de l'ordre des noms";
        long choix = 0;
        for (ListeChoix ch = m->cand.choix; ch != nullptr; ch = ch->suiv, ++choix)
            if (ch->suiv != nullptr && strcmp(ch->ch.departement, ch->suiv->ch.departement) > 0)
                return "choix hors de l'ordre des départements";
        if (choix != (m->cand.nbChoix > 0 ? m->cand.nbChoix : 0))
            return "nombre de choix de la liste différent de nbChoix";
    }
    if (candidats != (n > 0 ? n : 0)) return "nombre de candidats différent de l'en-tête";
    return "";
}

std::string comparerChoix(ListeChoix a, ListeChoix b) {
    for (; a != nullptr && b != nullptr; a = a->suiv, b = b->suiv) {
        if (!memeTexte(a->ch.ville, b->ch.ville)) return "ville changée";
        if (!memeTexte(a->ch.departement, b->ch.departement)) return "département changé";
        if (a->ch.valeur1 != b->ch.valeur1 || a->ch.valeur2 != b->ch.valeur2) return "valeur changée";
    }
    return a == nullptr && b == nullptr ? "" : "nombre de choix changé";
}

// R2 against R1, averages through their two-decimal text.
std::string comparer(ListeCandidat a, ListeCandidat b) {
    for (; a != nullptr && b != nullptr; a = a->suiv, b = b->suiv) {
        const Candidat& x = a->cand;
        const Candidat& y = b->cand;
        if (x.numero != y.numero) return "numéro changé";
        if (!memeTexte(x.nom, y.nom)) return "nom changé";
        if (!memeTexte(x.prenom, y.prenom)) return "prénom changé";
        const float ax[] = {x.moyMaths, x.moyFrancais, x.moyAnglais, x.moySpecialite};
        const float ay[] = {y.moyMaths, y.moyFrancais, y.moyAnglais, y.moySpecialite};
        for (int i = 0; i < 4; ++i)
            if (!memeReel(relire(textePrintf(ax[i])), ay[i]))
                return "moyenne " + textePrintf(ax[i]) + " relue " + textePrintf(ay[i]);
        if (x.nbChoix != y.nbChoix) return "nbChoix changé";
        std::string e = comparerChoix(x.choix, y.choix);
        if (!e.empty()) return e;
    }
    return a == nullptr && b == nullptr ? "" : "nombre de candidats changé";
}

}  // namespace

bool chargementAccepte(const std::string& octets) {
    Charge c;
    charger(octets.data(), octets.size(), c);
    return c.ouvert && !c.erreur.presente;
}

std::string verifierAllerRetour(const uint8_t* octets, size_t taille) {
    Charge r1;
    charger(octets, taille, r1);
    if (!r1.ouvert) return "";  // fmemopen refused: nothing was loaded
    if (r1.erreur.presente) return "";
    std::string e = verifierForme(r1.l, r1.n);
    if (!e.empty()) return "premier chargement : " + e;

    const std::string w1 = ecrire(r1.l, r1.n);
    if (w1 != ecrireReference(r1.l, r1.n)) return "l'écriture diffère de celle de printf";

    Charge r2;
    charger(w1.data(), w1.size(), r2);
    if (r2.erreur.presente)
        return "le fichier écrit est refusé, ligne " + std::to_string(r2.erreur.ligne) + " : " + r2.erreur.motif;
    if (r2.n != r1.n) return "en-tête changé";
    e = comparer(r1.l, r2.l);
    if (!e.empty()) return "relecture : " + e;

    if (ecrire(r2.l, r2.n) != w1) return "la deuxième écriture diffère de la première";
    return "";
}
