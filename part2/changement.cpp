// changement.cpp - a change of the register as a value, and its application.
#include "part2/changement.h"

#include <cstdio>
#include <cstring>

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

bool ajouterChoix(ListeCandidat l, const Changement& c) {
    MaillonCandidat* m = candidatVise(l, c.candidat);
    if (m == nullptr) return false;
    m->cand.choix = c.enOrdre ? InsertC(m->cand.choix, c.nouveau) : InsertTC(m->cand.choix, c.nouveau);
    recompterChoix(m->cand);
    return true;
}

bool remplacerChoix(ListeCandidat l, const Changement& c) {
    MaillonCandidat* m = candidatVise(l, c.candidat);
    MaillonChoix* ancien = m != nullptr ? choixVise(m->cand.choix, c.ancien, c.rang) : nullptr;
    if (ancien == nullptr) return false;
    if (c.enOrdre) {
        m->cand.choix = InsertC(SupprimerChoix(m->cand.choix, ancien), c.nouveau);
    } else {
        ancien->ch = c.nouveau;
    }
    recompterChoix(m->cand);
    return true;
}

bool supprimerChoix(ListeCandidat l, const Changement& c) {
    MaillonCandidat* m = candidatVise(l, c.candidat);
    MaillonChoix* ancien = m != nullptr ? choixVise(m->cand.choix, c.ancien, c.rang) : nullptr;
    if (ancien == nullptr) return false;
    m->cand.choix = SupprimerChoix(m->cand.choix, ancien);
    recompterChoix(m->cand);
    return true;
}

// Numbers tell candidates apart in the menu: a new one never shares one.
bool creerCandidat(ListeCandidat& l, const Changement& c) {
    if (recherchenum(l, c.candidat.numero) != nullptr) return false;
    Candidat nouveau = c.candidat;
    nouveau.choix = InsertTC(nullptr, c.nouveau);
    recompterChoix(nouveau);
    l = Insert(l, nouveau);
    return true;
}

// A removal follows the deletion of the candidate's last choice: one that
// has choices again was given them by someone else, whose work it would undo.
bool retirerCandidat(ListeCandidat& l, const Changement& c) {
    MaillonCandidat* m = candidatVise(l, c.candidat);
    if (m == nullptr || m->cand.choix != nullptr) return false;
    l = SupprimerCandidat(l, m);
    return true;
}

bool inscrireCandidat(ListeCandidat& l, const Changement& c) {
    if (recherchenum(l, c.candidat.numero) != nullptr) return false;
    Candidat nouveau = c.candidat;
    nouveau.choix = nullptr;
    nouveau.nbChoix = 0;
    l = Insert(l, nouveau);
    return true;
}

// A new surname may move the candidate in surname order: its node goes and
// a new one takes the record with the same choice nodes, in one pass each.
bool corrigerCandidat(ListeCandidat& l, const Changement& c) {
    MaillonCandidat* m = candidatVise(l, c.candidat);
    if (m == nullptr) return false;
    Candidat corrige = m->cand;
    memcpy(corrige.nom, c.corrige.nom, TAILLE_TEXTE);
    memcpy(corrige.prenom, c.corrige.prenom, TAILLE_TEXTE);
    corrige.moyMaths = c.corrige.moyMaths;
    corrige.moyFrancais = c.corrige.moyFrancais;
    corrige.moyAnglais = c.corrige.moyAnglais;
    corrige.moySpecialite = c.corrige.moySpecialite;
    m->cand.choix = nullptr;  // kept by the new node
    l = SupprimerCandidat(l, m);
    l = Insert(l, corrige);
    return true;
}

// The clerk confirmed the removal with the count of choices shown: choices
// added since by another program go with it, as the clerk asked for the
// candidate to leave the register.
bool radierCandidat(ListeCandidat& l, const Changement& c) {
    MaillonCandidat* m = candidatVise(l, c.candidat);
    if (m == nullptr) return false;
    l = SupprimerCandidat(l, m);
    return true;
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

int ecartDeCandidats(const Changement& c) {
    switch (c.sorte) {
    case SorteChangement::creationCandidat:
    case SorteChangement::inscriptionCandidat: return 1;
    case SorteChangement::retraitCandidat:
    case SorteChangement::radiationCandidat: return -1;
    default: return 0;
    }
}

MaillonCandidat* candidatVise(ListeCandidat l, const Candidat& vu) {
    for (; l != nullptr; l = l->suiv)
        if (memeFiche(l->cand, vu)) return l;
    return nullptr;
}

bool appliquerChangement(ListeCandidat& l, const Changement& c) {
    switch (c.sorte) {
    case SorteChangement::aucun: return false;
    case SorteChangement::ajoutChoix: return ajouterChoix(l, c);
    case SorteChangement::remplacementChoix: return remplacerChoix(l, c);
    case SorteChangement::suppressionChoix: return supprimerChoix(l, c);
    case SorteChangement::creationCandidat: return creerCandidat(l, c);
    case SorteChangement::retraitCandidat: return retirerCandidat(l, c);
    case SorteChangement::inscriptionCandidat: return inscrireCandidat(l, c);
    case SorteChangement::correctionCandidat: return corrigerCandidat(l, c);
    case SorteChangement::radiationCandidat: return radierCandidat(l, c);
    }
    return false;
}

void decrireRefus(ListeCandidat l, const Changement& c, char (&texte)[TAILLE_REFUS]) {
    const Candidat& vu = c.candidat;
    if (c.sorte == SorteChangement::creationCandidat || c.sorte == SorteChangement::inscriptionCandidat) {
        const MaillonCandidat* autre = recherchenum(l, vu.numero);
        if (autre != nullptr) {
            snprintf(texte, sizeof texte, REFUS_NUMERO_PRIS, vu.numero, autre->cand.nom, autre->cand.prenom);
            return;
        }
    }
    const MaillonCandidat* m = candidatVise(l, vu);
    if (m == nullptr) {
        snprintf(texte, sizeof texte, REFUS_CANDIDAT_ABSENT, vu.numero);
    } else if (c.sorte == SorteChangement::retraitCandidat) {
        snprintf(texte, sizeof texte, REFUS_CANDIDAT_AVEC_CHOIX, vu.numero);
    } else if (c.sorte == SorteChangement::inscriptionCandidat || c.sorte == SorteChangement::correctionCandidat ||
               c.sorte == SorteChangement::radiationCandidat) {
        snprintf(texte, sizeof texte, REFUS_CANDIDAT_ABSENT, vu.numero);
    } else {
        snprintf(texte, sizeof texte, REFUS_CHOIX_ABSENT, c.ancien.ville, c.ancien.departement, vu.numero);
    }
}
