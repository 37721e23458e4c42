// saisie_commun.cpp - records and registers as one line of text
// (saisie_commun.h).
#include "saisie_commun.h"

#include <cstdio>

namespace {

std::string nombre(double v) {
    char t[32];
    // Nine significant digits tell any two floats apart, and %g drops trailing zeros: 11.5f gives
    // 11.5.
    snprintf(t, sizeof t, "%.9g", v);
    return t;
}

}  // namespace

std::string decrire(const Choix& c) {
    return std::string(c.ville) + "/" + c.departement + "/" + std::to_string(c.valeur1) + "/" +
           std::to_string(c.valeur2);
}

std::string decrire(const Candidat& c) {
    // nbChoix comes from the field and the bracketed choices from the list, so a count that
    // disagrees with its list shows in the text, as in 2 [Lille/Chimie/0/0].
    std::string s = std::to_string(c.numero) + "|" + c.nom + "|" + c.prenom + "|" + nombre(c.moyMaths) +
                    "|" + nombre(c.moyFrancais) + "|" + nombre(c.moyAnglais) + "|" +
                    nombre(c.moySpecialite) + "|" + std::to_string(c.nbChoix) + " [";
    for (ListeChoix m = c.choix; m != nullptr; m = m->suiv) {
        if (m != c.choix) s += ' ';
        s += decrire(m->ch);
    }
    return s + "]";
}

std::string decrire(ListeCandidat l) {
    std::string s;
    // An empty list gives an empty string.
    for (; l != nullptr; l = l->suiv) s += (s.empty() ? "" : "; ") + decrire(l->cand);
    return s;
}
