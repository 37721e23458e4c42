// journal_ecarts.cpp - what another program changed, candidate by
// candidate: the register a session held against the one it read again.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "guichet/journal.h"
#include "part2/changement.h"
#include "socle/parallele.h"
#include "socle/parcours.h"
#include "socle/tri.h"

namespace {

// The same choices, in any order.
bool memesChoixRelus(const MaillonCandidat* a, const MaillonCandidat* b) {
    const MaillonChoix* x = a->cand.choix;
    const MaillonChoix* y = b->cand.choix;
    bool dansLOrdre = true;
    for (; x != nullptr && y != nullptr; x = x->suiv, y = y->suiv) dansLOrdre = dansLOrdre && memeChoix(x->ch, y->ch);
    if (x != nullptr || y != nullptr) return false;
    return dansLOrdre || memePhoto(photoDuMaillon(a), photoDuMaillon(b));
}

// The same record and the same choices, in any order, node against node.
bool memeCandidatRelu(const MaillonCandidat* a, const MaillonCandidat* b) {
    const Candidat& x = a->cand;
    const Candidat& y = b->cand;
    // Equal values write alike: the averages' text is made only for those that differ.
    const bool memesValeurs = x.moyMaths == y.moyMaths && x.moyFrancais == y.moyFrancais &&
                              x.moyAnglais == y.moyAnglais && x.moySpecialite == y.moySpecialite;
    if (memesValeurs ? x.numero != y.numero || strcmp(x.nom, y.nom) != 0 || strcmp(x.prenom, y.prenom) != 0
                     : !memeFiche(x, y))
        return false;
    return memesChoixRelus(a, b);
}

// Candidates met out of step, matched by number: those of `lus` created
// or changed since `tenus`, then those of `tenus` left removed.
void apparierHorsPas(std::unordered_map<long, const MaillonCandidat*>& tenus,
                     const std::vector<const MaillonCandidat*>& lus, std::vector<EcartRelu>& ecarts) {
    for (const MaillonCandidat* m : lus) {
        const auto avant = tenus.find(m->cand.numero);
        if (avant == tenus.end()) {
            ecarts.push_back({m->cand.numero, nullptr, m});
            continue;
        }
        if (!memeCandidatRelu(avant->second, m)) ecarts.push_back({m->cand.numero, avant->second, m});
        tenus.erase(avant);
    }
    for (const auto& [numero, m] : tenus) ecarts.push_back({numero, m, nullptr});
}

// The positions in step of two arrays of nodes compared in slices on the
// threads, each slice's findings apart: a walk by the links waits on
// memory at every node of a million.
struct ComparaisonEnTranches {
    const Ordre* tenue;
    const Ordre* lue;
    size_t commun, parTranche;
    std::vector<std::vector<size_t>> differents;  // positions where the candidates differ or are not the same one
    void operator()(size_t t) {
        const size_t fin = std::min(commun, (t + 1) * parTranche);
        for (size_t i = t * parTranche; i < fin; ++i) {
            prechargerOrdre(*tenue, i);
            prechargerOrdre(*lue, i);
            if (!memeCandidatRelu(tenue->noeuds[i], lue->noeuds[i])) differents[t].push_back(i);
        }
    }
};

}  // namespace

// The candidates that differ between `tenue` and `lue`, by number. Both
// lists come from the same loader, so the same candidates lie in the same
// order and are met in step; only those met out of step (a candidate
// created, removed or renamed, which moves it) go through the table.
std::vector<EcartRelu> ecartsRelus(ListeCandidat tenue, ListeCandidat lue) {
    std::vector<EcartRelu> ecarts;
    std::unordered_map<long, const MaillonCandidat*> horsPasTenus;
    std::vector<const MaillonCandidat*> horsPasLus;
    Ordre a, b;
    if (ordreSiCelaPaie(tenue, a) && ordreSiCelaPaie(lue, b)) {
        ComparaisonEnTranches c{&a, &b, std::min(a.nombre, b.nombre), 0, {}};
        const size_t tranches = 64;
        c.parTranche = (c.commun + tranches - 1) / tranches;
        c.differents.resize(tranches);
        enParallele(tranches, c);
        for (const std::vector<size_t>& positions : c.differents)
            for (size_t i : positions) {
                const MaillonCandidat* x = a.noeuds[i];
                const MaillonCandidat* y = b.noeuds[i];
                if (x->cand.numero == y->cand.numero) {
                    ecarts.push_back({x->cand.numero, x, y});
                    continue;
                }
                horsPasTenus.emplace(x->cand.numero, x);
                horsPasLus.push_back(y);
            }
        for (size_t i = c.commun; i < a.nombre; ++i) horsPasTenus.emplace(a.noeuds[i]->cand.numero, a.noeuds[i]);
        for (size_t i = c.commun; i < b.nombre; ++i) horsPasLus.push_back(b.noeuds[i]);
    } else {
        const MaillonCandidat* x = tenue;
        const MaillonCandidat* y = lue;
        for (; x != nullptr && y != nullptr; x = x->suiv, y = y->suiv) {
            if (x->cand.numero == y->cand.numero) {
                if (!memeCandidatRelu(x, y)) ecarts.push_back({x->cand.numero, x, y});
                continue;
            }
            horsPasTenus.emplace(x->cand.numero, x);
            horsPasLus.push_back(y);
        }
        for (; x != nullptr; x = x->suiv) horsPasTenus.emplace(x->cand.numero, x);
        for (; y != nullptr; y = y->suiv) horsPasLus.push_back(y);
    }
    libererOrdre(a);
    libererOrdre(b);
    apparierHorsPas(horsPasTenus, horsPasLus, ecarts);
    std::sort(ecarts.begin(), ecarts.end(), [](const EcartRelu& x, const EcartRelu& y) { return x.numero < y.numero; });
    return ecarts;
}
