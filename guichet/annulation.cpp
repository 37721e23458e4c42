// annulation.cpp - the undo of the user's last change.
#include "guichet/annulation.h"

#include <cstdio>
#include <set>

#include "guichet/historique.h"
#include "part2/reponses.h"
#include "part2/saisie.h"
#include "part2/textes.h"

using namespace textes;

namespace {

// The rank in `de` of the first choice `de` has more than `sur`; -1 when none.
int rangEnPlus(const std::vector<Choix>& de, const std::vector<Choix>& sur) {
    // A choice of `sur` once matched is used up, so repeats count: with `de` = {A, A} and `sur` =
    // {A}, the first A takes the only match and rank 1 is returned.
    std::vector<bool> pris(sur.size(), false);
    for (size_t i = 0; i < de.size(); ++i) {
        bool trouve = false;
        for (size_t j = 0; j < sur.size() && !trouve; ++j)
            if (!pris[j] && memeChoix(de[i], sur[j])) trouve = pris[j] = true;
        if (!trouve) return static_cast<int>(i);
    }
    return -1;
}

// The photo's card as a candidate under the journal line's own number. The count comes from the
// photo's list and the link is null, so the choices themselves have to be taken from the photo.
Candidat ficheDe(const Photo& p, long numero) {
    Candidat c = p.fiche;
    c.numero = static_cast<int>(numero);
    c.nbChoix = static_cast<int>(p.choix.size());
    c.choix = nullptr;
    return c;
}

}  // namespace

// Reads the journal backwards, so an undo is met before the change it took back and `annulees`
// already holds that number when the change comes up. The lines passed on the way are then judged
// against the change found.
Annulable derniereDe(const Registre& r, const std::string& utilisateur) {
    Annulable a;
    std::set<long> annulees;             // changes taken back by a later undo
    // Every line newer than the one looked for, as much of it as judges it.
    struct Depuis {
        long numero, candidat, reference;
        bool exterieur;
    };
    std::vector<Depuis> depuis;
    (void)changementsAReboursJournal(cheminJournal(r), identiteDe(r.cible), [&](const LigneJournal& l,
                                                                                 const std::string& texte) {
        if (l.sorte != SorteLigne::exterieur) {
            // An undo is not itself a candidate for undoing, so repeated undos go further back
            // instead of redoing. It still falls through to `depuis`, as does a line of this user
            // that cannot be read in full.
            if (l.reference != 0) annulees.insert(l.reference);
            else if (l.utilisateur == utilisateur && !annulees.contains(l.numero) &&
                     lireLigneJournal(texte, a.ligne)) {
                a.trouve = true;
                return false;
            }
        }
        depuis.push_back({l.numero, l.candidat, l.reference, l.sorte == SorteLigne::exterieur});
        return true;
    });
    if (!a.trouve) return a;
    // What came over it: a line on the same candidate (or another program's
    // change), a change undone since and its undo aside, which cancel out.
    long genante = 0;
    for (const Depuis& l : depuis) {  // newest first
        if (l.exterieur) {
            // Another program's change of an unknown part: the register as it is then tells.
            if (l.candidat == EXTERIEUR_INCONNU) {
                // Keeps only the newest unknown change and goes on looking: an older line that
                // surely touches this candidate replaces it below, since it is the better reason
                // to refuse.
                if (!a.gene) genante = l.numero, a.gene = true;
                continue;
            }
            if (l.candidat != a.ligne.candidat) continue;
            genante = l.numero;
            a.gene = true;
            break;
        }
        if (l.candidat != a.ligne.candidat) continue;
        const bool annulee = annulees.contains(l.numero);
        // Undone here: the change it undoes came after the one looked for.
        const bool annuleUnDepuis = l.reference > a.ligne.numero && annulees.contains(l.reference);
        if (annulee || annuleUnDepuis) continue;
        genante = l.numero;
        a.gene = true;
        break;
    }
    if (a.gene) {
        // Its user and date, read from the line itself.
        const long cherche = genante;
        (void)lireAReboursJournal(cheminJournal(r), [&](const LueDuJournal& l) {
            // Goes on past damaged lines and newer numbers, and stops at the first older one, so a
            // number that is not found does not cost the whole journal.
            if (l.abimee || l.ligne.numero != cherche) return l.abimee || l.ligne.numero > cherche;
            if (!lireLigneJournal(*l.texte, a.genante)) a.genante = l.ligne;
            return false;
        });
    }
    return a;
}

// `candidat` starts as the state the change left, which is what the inverse acts on; only a
// removal starts from the state before. The result is in the order it must be applied, and empty
// when there is nothing to take back.
std::vector<Changement> changementsInverses(const LigneJournal& l) {
    std::vector<Changement> inverses;
    const Candidat avant = ficheDe(l.avant, l.candidat);
    const Candidat apres = ficheDe(l.apres, l.candidat);
    Changement c{.candidat = apres, .enOrdre = true, .annule = l.numero};
    switch (l.sorte) {
    case SorteLigne::creation: c.sorte = SorteChangement::retraitCandidat; break;
    case SorteLigne::correction:
        c.sorte = SorteChangement::correctionCandidat;
        c.corrige = avant;
        break;
    case SorteLigne::retrait: {
        c.sorte = SorteChangement::creationCandidat;
        c.candidat = avant;
        // The creation carries only the first choice, so the count is 1 or 0, not the photo's
        // total.
        c.candidat.nbChoix = l.avant.choix.empty() ? 0 : 1;
        c.avecChoix = !l.avant.choix.empty();
        if (c.avecChoix) c.nouveau = l.avant.choix[0];
        inverses.push_back(c);
        for (size_t i = 1; i < l.avant.choix.size(); ++i) {
            Changement ajout{.sorte = SorteChangement::ajoutChoix, .candidat = avant, .enOrdre = true,
                             .annule = l.numero};
            // The count the candidate has reached when this addition comes: for three choices, the
            // creation brings one, then the additions go in with counts 1 and 2.
            ajout.candidat.nbChoix = static_cast<int>(i);
            ajout.nouveau = l.avant.choix[i];
            inverses.push_back(ajout);
        }
        return inverses;
    }
    case SorteLigne::ajout:
    case SorteLigne::suppression:
    case SorteLigne::remplacement: {
        // The photos decide the inverse, whichever of the three kinds the line names: a choice
        // only in `apres` has to go, one only in `avant` has to come back, and one of each makes a
        // replacement. The rank is taken in `apres`, the list as it stands now.
        const int ajoute = rangEnPlus(l.apres.choix, l.avant.choix);
        const int ote = rangEnPlus(l.avant.choix, l.apres.choix);
        if (ajoute >= 0 && ote >= 0) {
            c.sorte = SorteChangement::remplacementChoix;
            c.ancien = l.apres.choix[ajoute];
            c.rang = ajoute;
            c.nouveau = l.avant.choix[ote];
        } else if (ajoute >= 0) {
            c.sorte = SorteChangement::suppressionChoix;
            c.ancien = l.apres.choix[ajoute];
            c.rang = ajoute;
        } else if (ote >= 0) {
            c.sorte = SorteChangement::ajoutChoix;
            c.nouveau = l.avant.choix[ote];
        } else {
            return inverses;
        }
        break;
    }
    default: return inverses;
    }
    inverses.push_back(c);
    return inverses;
}

bool annulerDerniereModification(Lecteur& l, RegistrePartage& r) {
    if (const char* obstacle = obstacleAuxChangements(r)) {
        printf("%s\n", obstacle);
        return true;
    }
    const ListeCandidat liste = registreAJour(r);
    const std::string moi = utilisateurReel();
    const Annulable a = derniereDe(r.registre, moi);
    if (!a.trouve) {
        printf(RIEN_A_ANNULER, moi.c_str());
        return true;
    }
    printf(DERNIERE_MODIFICATION, direLigne(a.ligne).c_str());
    // Whether the candidate is still as the change left it; this catches a difference that no
    // journal line explains.
    const bool telle = memePhoto(photoDuCandidat(liste, static_cast<int>(a.ligne.candidat)), a.ligne.apres);
    if (a.gene && a.genante.sorte != SorteLigne::exterieur) {
        std::string jour, heure;
        jourEtHeure(a.genante.date, jour, heure);
        printf(ANNULATION_REFUSEE, a.ligne.candidat, a.genante.utilisateur.c_str(), jour.c_str(), heure.c_str());
        return true;
    }
    // An outside change that this test does not tie to the candidate is no refusal by itself: the
    // comparison with the photo, just below, decides.
    if (a.gene && exterieurDuCandidat(a.genante)) {
        std::string jour, heure;
        jourEtHeure(a.genante.date, jour, heure);
        printf(ANNULATION_REFUSEE_EXTERIEUR, a.ligne.candidat, jour.c_str(), heure.c_str());
        return true;
    }
    if (!telle) {
        printf(ANNULATION_REFUSEE_AUTRE, a.ligne.candidat);
        return true;
    }
    bool oui = false;
    if (!demanderOuiNon(l, QUESTION_ANNULER, false, AIDE_ANNULATION, oui)) return false;
    if (!oui) {
        fputs(ANNULATION_ABANDONNEE, stdout);
        return true;
    }
    const std::vector<Changement> inverses = changementsInverses(a.ligne);
    // Called again because other sessions may have saved while the question waited for its answer.
    registreAJour(r);
    int appliques = 0;
    for (const Changement& c : inverses) {
        // The order matters: the additions that follow a creation need the candidate to be there.
        // The loop stops at the first refusal, so the changes applied are the first `appliques` of
        // the list, which is what the save is given.
        const Application fait = appliquerAuRegistre(r, c);
        if (fait) {
            ++appliques;
            continue;
        }
        char raison[TAILLE_REFUS];
        decrireRefus(r.liste, c, fait.refus, raison);
        printf(CHANGEMENT_IMPOSSIBLE, raison);
        break;
    }
    if (appliques == 0) return true;
    bool ligneOuverte = false;
    const Enregistrement e = enregistrerChangements(r, inverses.data(), appliques, ligneOuverte);
    if (e.enregistre) {
        if (e.relu) afficher(RELU_ET_ENREGISTRE);
        fputs(ANNULATION_FAITE, stdout);
    }
    return r.fin == Situation::aucune;
}
