// changement.cpp - a change of the register as a value, and its application.
#include "part2/changement.h"

#include <cstdio>
#include <cstring>

#include "part2/pliage.h"
#include "part2/textes.h"

using namespace textes;

namespace {

// The choice seen as `vu` at rank `rang` of `l`: there when it still is,
// otherwise the first equal to it, since another program may have added or
// taken choices before it. Null when none is.
MaillonChoix* choixVise(ListeChoix l, const Choix& vu, int rang) {
    MaillonChoix* m = l;
    for (int i = 0; m != nullptr && i < rang; ++i) m = m->suiv;
    if (m != nullptr && memeChoix(m->ch, vu)) return m;
    for (m = l; m != nullptr; m = m->suiv)
        if (memeChoix(m->ch, vu)) return m;
    return nullptr;
}

// The file needs the count to match the list.
void recompterChoix(Candidat& c) {
    int n = 0;
    for (ListeChoix m = c.choix; m != nullptr; m = m->suiv) ++n;
    c.nbChoix = n;
}

// Where a change lands in a register, and whether the rules let it.
struct Visee {
    Refus refus = Refus::aucun;
    MaillonCandidat* candidat = nullptr;
    MaillonChoix* choix = nullptr;  // replacement and deletion: the choice aimed at
};

Visee trouver(ListeCandidat l, const Changement& c) {
    Visee t;
    switch (c.sorte) {
    case SorteChangement::aucun: t.refus = Refus::rien; return t;
    case SorteChangement::creationCandidat:
        // Numbers tell candidates apart in both menus: a new one never shares one.
        if (recherchenum(l, c.candidat.numero) != nullptr && (!c.numeroPropose || premierNumeroLibre(l) == 0))
            t.refus = Refus::numeroPris;
        return t;
    default: break;
    }
    t.candidat = candidatVise(l, c.candidat);
    if (t.candidat == nullptr) {
        t.refus = Refus::candidatAbsent;
        return t;
    }
    Candidat& vise = t.candidat->cand;
    if (c.sorte == SorteChangement::remplacementChoix || c.sorte == SorteChangement::suppressionChoix) {
        t.choix = choixVise(vise.choix, c.ancien, c.rang);
        if (t.choix == nullptr) t.refus = Refus::choixAbsent;
    }
    if (t.refus == Refus::aucun && formationEnDouble(t.candidat, c) != nullptr) t.refus = Refus::formationEnDouble;
    if (c.sorte == SorteChangement::retraitCandidat && vise.choix != nullptr && c.candidat.nbChoix == 0)
        t.refus = Refus::candidatAvecChoix;
    return t;
}

// Every candidate that goes in or out of the register goes through these
// two, so that the count of candidates follows the list whatever the kind.
void entrer(ListeCandidat& l, const Candidat& c, Application& a) {
    l = Insert(l, c);
    ++a.ecart;
}

void sortir(ListeCandidat& l, MaillonCandidat* m, Application& a) {
    l = SupprimerCandidat(l, m);
    --a.ecart;
}

void ajouterChoix(Candidat& vise, const Changement& c) {
    vise.choix = c.enOrdre ? InsertC(vise.choix, c.nouveau) : InsertTC(vise.choix, c.nouveau);
}

void remplacerChoix(Candidat& vise, MaillonChoix* ancien, const Changement& c) {
    if (c.enOrdre) {
        vise.choix = InsertC(SupprimerChoix(vise.choix, ancien), c.nouveau);
    } else {
        ancien->ch = c.nouveau;
    }
}

void creerCandidat(ListeCandidat& l, const Changement& c, Application& a) {
    Candidat nouveau = c.candidat;
    if (c.numeroPropose && recherchenum(l, nouveau.numero) != nullptr) nouveau.numero = premierNumeroLibre(l);
    a.numero = nouveau.numero;
    nouveau.choix = c.avecChoix ? InsertTC(nullptr, c.nouveau) : nullptr;
    recompterChoix(nouveau);
    entrer(l, nouveau, a);
}

// A new surname may move the candidate in surname order: its node goes and
// a new one takes the record with the same choice nodes, in one pass each.
void corrigerCandidat(ListeCandidat& l, MaillonCandidat* m, const Changement& c, Application& a) {
    Candidat corrige = m->cand;
    memcpy(corrige.nom, c.corrige.nom, TAILLE_TEXTE);
    memcpy(corrige.prenom, c.corrige.prenom, TAILLE_TEXTE);
    corrige.moyMaths = c.corrige.moyMaths;
    corrige.moyFrancais = c.corrige.moyFrancais;
    corrige.moyAnglais = c.corrige.moyAnglais;
    corrige.moySpecialite = c.corrige.moySpecialite;
    m->cand.choix = nullptr;  // kept by the new node
    sortir(l, m, a);
    entrer(l, corrige, a);
}

}  // namespace

// Averages as the file writes them: a register read back from part2.don
// holds them rounded to two decimals, while the session that typed them
// still holds the value typed.
namespace {

bool memeMoyenne(float a, float b) {
    char ta[64], tb[64];
    snprintf(ta, sizeof ta, "%.2f", a);
    snprintf(tb, sizeof tb, "%.2f", b);
    return strcmp(ta, tb) == 0;
}

}  // namespace

bool memeFiche(const Candidat& a, const Candidat& b) {
    return a.numero == b.numero && strcmp(a.nom, b.nom) == 0 && strcmp(a.prenom, b.prenom) == 0 &&
           memeMoyenne(a.moyMaths, b.moyMaths) && memeMoyenne(a.moyFrancais, b.moyFrancais) &&
           memeMoyenne(a.moyAnglais, b.moyAnglais) && memeMoyenne(a.moySpecialite, b.moySpecialite);
}

bool memeChoix(const Choix& a, const Choix& b) {
    return strcmp(a.ville, b.ville) == 0 && strcmp(a.departement, b.departement) == 0 &&
           a.valeur1 == b.valeur1 && a.valeur2 == b.valeur2;
}

bool memeFormation(const Choix& a, const Choix& b) {
    return plier(a.ville) == plier(b.ville) && plier(a.departement) == plier(b.departement);
}

const Choix* formationEnDouble(const MaillonCandidat* m, const Changement& c) {
    if (c.sorte != SorteChangement::ajoutChoix && c.sorte != SorteChangement::remplacementChoix) return nullptr;
    // A replacement may keep the course of the choice it replaces.
    const MaillonChoix* remplace =
        c.sorte == SorteChangement::remplacementChoix ? choixVise(m->cand.choix, c.ancien, c.rang) : nullptr;
    for (const MaillonChoix* k = m->cand.choix; k != nullptr; k = k->suiv)
        if (k != remplace && memeFormation(k->ch, c.nouveau)) return &k->ch;
    return nullptr;
}

MaillonCandidat* candidatVise(ListeCandidat l, const Candidat& vu) {
    for (; l != nullptr; l = l->suiv)
        if (memeFiche(l->cand, vu)) return l;
    return nullptr;
}

Refus examinerChangement(ListeCandidat l, const Changement& c) { return trouver(l, c).refus; }

int premierNumeroLibre(ListeCandidat l) {
    long long plusGrand = 0;
    for (; l != nullptr; l = l->suiv)
        if (l->cand.numero > plusGrand) plusGrand = l->cand.numero;
    return plusGrand < 2147483647LL ? static_cast<int>(plusGrand + 1) : 0;
}

Application appliquerChangement(ListeCandidat& l, const Changement& c) {
    const Visee t = trouver(l, c);
    Application a{.refus = t.refus};
    if (t.refus != Refus::aucun) return a;
    MaillonCandidat* m = t.candidat;
    switch (c.sorte) {
    case SorteChangement::aucun: break;
    case SorteChangement::ajoutChoix: ajouterChoix(m->cand, c); break;
    case SorteChangement::remplacementChoix: remplacerChoix(m->cand, t.choix, c); break;
    case SorteChangement::suppressionChoix: m->cand.choix = SupprimerChoix(m->cand.choix, t.choix); break;
    case SorteChangement::creationCandidat: creerCandidat(l, c, a); return a;
    case SorteChangement::retraitCandidat: sortir(l, m, a); return a;
    case SorteChangement::correctionCandidat: corrigerCandidat(l, m, c, a); return a;
    }
    recompterChoix(m->cand);
    return a;
}

void decrireRefus(ListeCandidat l, const Changement& c, Refus refus, char (&texte)[TAILLE_REFUS]) {
    const Candidat& vu = c.candidat;
    texte[0] = '\0';
    switch (refus) {
    case Refus::aucun:
    case Refus::rien: break;
    case Refus::candidatAbsent: snprintf(texte, sizeof texte, REFUS_CANDIDAT_ABSENT, vu.numero); break;
    case Refus::choixAbsent:
        snprintf(texte, sizeof texte, REFUS_CHOIX_ABSENT, c.ancien.ville, c.ancien.departement, vu.numero);
        break;
    case Refus::numeroPris:
        if (const MaillonCandidat* autre = recherchenum(l, vu.numero))
            snprintf(texte, sizeof texte, REFUS_NUMERO_PRIS, vu.numero, autre->cand.nom, autre->cand.prenom);
        break;
    case Refus::formationEnDouble:
        if (const MaillonCandidat* m = candidatVise(l, vu))
            if (const Choix* deja = formationEnDouble(m, c))
                snprintf(texte, sizeof texte, REFUS_FORMATION_EN_DOUBLE, vu.numero, deja->ville, deja->departement);
        break;
    case Refus::candidatAvecChoix: snprintf(texte, sizeof texte, REFUS_CANDIDAT_AVEC_CHOIX, vu.numero); break;
    }
}
