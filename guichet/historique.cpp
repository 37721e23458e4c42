// historique.cpp - the journal in French: its lines' words, the card's
// history and candidatures --journal.
#include "guichet/historique.h"

#include <cerrno>
#include <cstring>

#include "guichet/pageur.h"
#include "part2/textes.h"
#include "socle/messages.h"

using namespace textes;

namespace {

// Two decimals, as the journal itself stores averages. champsChanges compares these texts and not
// the floats, so 12.001 and 12.004 both give "12.00" and count as no change.
std::string moyenneTexte(float v) {
    char t[32];
    snprintf(t, sizeof t, "%.2f", static_cast<double>(v));
    return t;
}

// Appends one changed field to `s`, or nothing when both texts are equal. The caller seeds `s`
// with ":", which tells this function that no field is written yet: the first one gets no comma
// before it, the later ones do.
void champChange(std::string& s, const char* nom, const std::string& avant, const std::string& apres) {
    if (avant == apres) return;
    char t[160];
    snprintf(t, sizeof t, DIT_CHAMP, nom, avant.c_str(), apres.c_str());
    if (s.size() > 1 && s.back() != ':') s += ',';
    s += t;
}

// The fields of the record that changed, each with its value before and after.
void champsChanges(std::string& details, const Candidat& a, const Candidat& b) {
    champChange(details, "nom", a.nom, b.nom);
    champChange(details, "prénom", a.prenom, b.prenom);
    champChange(details, "maths", moyenneTexte(a.moyMaths), moyenneTexte(b.moyMaths));
    champChange(details, "français", moyenneTexte(a.moyFrancais), moyenneTexte(b.moyFrancais));
    champChange(details, "anglais", moyenneTexte(a.moyAnglais), moyenneTexte(b.moyAnglais));
    champChange(details, "spécialité", moyenneTexte(a.moySpecialite), moyenneTexte(b.moySpecialite));
}

// Pairs `c` with the first equal entry of `liste` that is still free and takes it, so two
// identical choices need two partners. `pris` must have one flag per entry of `liste`.
bool choixParmi(const Choix& c, const std::vector<Choix>& liste, std::vector<bool>& pris) {
    for (size_t i = 0; i < liste.size(); ++i)
        if (!pris[i] && memeChoix(c, liste[i])) return pris[i] = true;
    return false;
}

// The choices `avant` has that `apres` has not (with `format`), each once.
void choixEnPlus(std::string& s, const std::vector<Choix>& de, const std::vector<Choix>& sur, const char* format) {
    // With A, A in `de` and a single A in `sur`, the first A takes the partner and the second is
    // written out, so a lost duplicate still shows.
    std::vector<bool> pris(sur.size(), false);
    for (const Choix& c : de) {
        if (choixParmi(c, sur, pris)) continue;
        char t[160];
        snprintf(t, sizeof t, format, c.ville, c.departement, c.valeur1, c.valeur2);
        s += t;
    }
}

// Another program's change of one line's candidate, in French.
std::string direExterieur(const LigneJournal& l) {
    if (!exterieurDuCandidat(l))
        return l.candidat == EXTERIEUR_SANS_CHANGEMENT ? DIT_EXTERIEUR_SANS_CHANGEMENT : DIT_EXTERIEUR;
    const Photo& vu = l.apres.present ? l.apres : l.avant;
    std::string details;
    char t[640];
    if (!l.avant.present || !l.apres.present) {
        snprintf(t, sizeof t, DIT_AVEC_CHOIX, static_cast<int>(vu.choix.size()));
        details = t;
        snprintf(t, sizeof t, l.avant.present ? DIT_EXTERIEUR_RETRAIT : DIT_EXTERIEUR_CREATION, l.candidat,
                 vu.fiche.nom, vu.fiche.prenom, details.c_str());
        return t;
    }
    // The ":" is only the mark champChange looks for; it is erased once the fields are written,
    // and `details` is then empty if no field changed.
    details = ":";
    champsChanges(details, l.avant.fiche, l.apres.fiche);
    details.erase(0, 1);
    std::string choix;
    choixEnPlus(choix, l.avant.choix, l.apres.choix, DIT_CHOIX_OTE);
    choixEnPlus(choix, l.apres.choix, l.avant.choix, DIT_CHOIX_AJOUTE);
    if (!details.empty() && !choix.empty()) details += ',';
    details += choix;
    snprintf(t, sizeof t, DIT_EXTERIEUR_CANDIDAT, l.candidat, l.avant.fiche.nom, l.avant.fiche.prenom,
             details.c_str());
    return t;
}

}  // namespace

std::string direLigne(const LigneJournal& l) {
    // Outside changes leave before the test on `reference` below, so they are never worded as a
    // cancellation.
    if (l.sorte == SorteLigne::exterieur) return direExterieur(l);
    const Photo& vu = l.apres.present ? l.apres : l.avant;
    std::string details;
    char t[512];
    switch (l.sorte) {
    case SorteLigne::creation:
    case SorteLigne::retrait:
        snprintf(t, sizeof t, DIT_AVEC_CHOIX, static_cast<int>(vu.choix.size()));
        details = t;
        snprintf(t, sizeof t, l.sorte == SorteLigne::creation ? DIT_CREATION : DIT_RETRAIT, l.candidat,
                 vu.fiche.nom, vu.fiche.prenom, details.c_str());
        break;
    case SorteLigne::correction: {
        const Candidat& a = l.avant.fiche;
        // Same ":" mark, here skipped by passing `c_str() + 1`; if no field differs, this points
        // at the end of the string and adds nothing.
        details = ":";
        champsChanges(details, a, l.apres.fiche);
        snprintf(t, sizeof t, DIT_CORRECTION, l.candidat, a.nom, a.prenom, details.c_str() + 1);
        break;
    }
    // One comparison serves the three kinds: what is gone is written first, then what is new, so a
    // replacement reads as the old choice followed by the new one.
    case SorteLigne::ajout:
    case SorteLigne::suppression:
    case SorteLigne::remplacement:
        choixEnPlus(details, l.avant.choix, l.apres.choix, DIT_CHOIX_OTE);
        choixEnPlus(details, l.apres.choix, l.avant.choix, DIT_CHOIX_AJOUTE);
        snprintf(t, sizeof t,
                 l.sorte == SorteLigne::ajout ? DIT_AJOUT
                 : l.sorte == SorteLigne::suppression ? DIT_SUPPRESSION
                                                      : DIT_REMPLACEMENT,
                 l.candidat, vu.fiche.nom, vu.fiche.prenom, details.c_str());
        break;
    default: return "?";
    }
    // A nonzero reference is the number of the change this line cancels; the finished sentence is
    // then wrapped inside the cancellation's.
    if (l.reference == 0) return t;
    char annulation[640];
    snprintf(annulation, sizeof annulation, DIT_ANNULATION, l.reference, t);
    return annulation;
}

// Works by fixed offsets, as dateMaintenant writes them: in the example below, characters 5-6 give
// month 1, 8-9 give day 2 and 11-15 give "14:32". A date it can't use comes back whole in `jour`,
// with `heure` empty.
void jourEtHeure(const std::string& date, std::string& jour, std::string& heure) {
    // 2027-01-02T14:32:05+01:00
    jour = date;
    heure.clear();
    if (date.size() < 16) return;
    const int mois = atoi(date.substr(5, 2).c_str());
    const int quantieme = atoi(date.substr(8, 2).c_str());
    // Keeps the index into MOIS within 0 to 11, since atoi gives 0 for text that is not a number.
    if (mois < 1 || mois > 12) return;
    jour = std::to_string(quantieme) + " " + MOIS[mois - 1];
    heure = date.substr(11, 5);
}

void ecrireLigneFrancaise(FILE* f, const LigneJournal& l) {
    const std::string& d = l.date;
    const std::string jour = d.size() >= 10 ? d.substr(0, 10) : d;
    const std::string heure = d.size() >= 19 ? d.substr(11, 8) : "";
    const std::string zone = d.size() > 19 ? d.substr(19) : "";
    fprintf(f, JOURNAL_LIGNE, l.numero, jour.c_str(), heure.c_str(), zone.c_str(), l.utilisateur.c_str(),
            direLigne(l).c_str());
}

// Collects from the newest line back, then reverses. The reader's result is dropped: a journal
// that can't be read gives the lines gathered so far, possibly none.
std::vector<LigneJournal> historiqueDe(const Registre& r, long numero) {
    std::vector<LigneJournal> lignes;
    (void)changementsAReboursJournal(cheminJournal(r), identiteDe(r.cible), [&](const LigneJournal& l,
                                                                                 const std::string& texte) {
        if (l.candidat != numero) return true;
        LigneJournal entiere;
        if (!lireLigneJournal(texte, entiere) || (l.sorte == SorteLigne::exterieur && !exterieurDuCandidat(entiere)))
            return true;
        lignes.push_back(entiere);
        // Back to its creation, by a session or by another program.
        if (l.sorte == SorteLigne::exterieur) return entiere.avant.present;
        // A creation ends the search unless it has a reference: it then cancels another change,
        // and the candidate's older lines still count. Going past a true creation could mix in an
        // earlier holder of the same number.
        return l.sorte != SorteLigne::creation || l.reference != 0;
    });
    return {lignes.rbegin(), lignes.rend()};
}

void afficherHistorique(const Registre& r, int numero) {
    const std::vector<LigneJournal> lignes = historiqueDe(r, numero);
    if (lignes.empty()) {
        fputs(HISTORIQUE_VIDE, stdout);
        return;
    }
    paginer([&](FILE* f) {
        fprintf(f, HISTORIQUE_TITRE, numero);
        for (const LigneJournal& l : lignes) ecrireLigneFrancaise(f, l);
    });
}

// Searches from the newest change back and prints at most one line; `vue` turns true only when
// `trouvee` was read in full and may be quoted.
void direDernierAuteur(const Registre& r, long numero, bool sansMoi) {
    LigneJournal trouvee;
    bool vue = false;
    const std::string moi = sansMoi ? utilisateurReel() : std::string();
    // A conflict is said at once: the search goes back so far, no further.
    long restantes = 100000;
    (void)changementsAReboursJournal(cheminJournal(r), identiteDe(r.cible), [&](const LigneJournal& l,
                                                                                 const std::string& texte) {
        // Counts the lines handed to this function, not those the reader filtered out; the
        // 100000th ends the search unexamined.
        if (--restantes == 0) return false;
        // Outside lines are judged without looking at their user, even with `sansMoi`. One of
        // unknown extent ends the search with nothing found, as naming an older author could be
        // wrong.
        if (l.sorte == SorteLigne::exterieur) {
            // Another program came last: which candidates it changed, when its line says.
            if (l.candidat == EXTERIEUR_INCONNU) return false;
            if (l.candidat == EXTERIEUR_SANS_CHANGEMENT || (numero >= 0 && l.candidat != numero)) return true;
            vue = lireLigneJournal(texte, trouvee) && exterieurDuCandidat(trouvee);
            return false;
        }
        if ((numero >= 0 && l.candidat != numero) || (sansMoi && l.utilisateur == moi)) return true;
        vue = lireLigneJournal(texte, trouvee);
        return !vue;
    });
    if (!vue) return;
    std::string jour, heure;
    jourEtHeure(trouvee.date, jour, heure);
    if (trouvee.sorte == SorteLigne::exterieur)
        printf(DERNIER_AUTEUR_EXTERIEUR, jour.c_str(), heure.c_str());
    else
        printf(DERNIER_AUTEUR, trouvee.utilisateur.c_str(), jour.c_str(), heure.c_str());
}

int listerJournal(long numero) {
    Registre r;
    resoudreSansVerrou(r);
    const std::string chemin = cheminJournal(r);
    // The changes in part2.don, by their numbers, judged from the end; the
    // lines are then printed from the start.
    std::vector<bool> retenus;
    const bool lu = changementsAReboursJournal(chemin, identiteDe(r.cible), [&](const LigneJournal& l,
                                                                                 const std::string&) {
        // The number becomes an index, so it is bounded before the resize: 100000001 flags of one
        // bit stay near 12.5 MB. Lines beyond the bound are left out of the listing.
        if (l.numero < 0 || l.numero > 100000000L) return true;
        if (retenus.size() <= static_cast<size_t>(l.numero)) retenus.resize(static_cast<size_t>(l.numero) + 1);
        retenus[static_cast<size_t>(l.numero)] = true;
        return true;
    });
    FILE* f = lu && !chemin.empty() ? fopen(chemin.c_str(), "re") : nullptr;
    if (f == nullptr) {
        // No journal yet is an ordinary empty listing with status 0, unlike one that exists and
        // can't be read.
        if (lu && (chemin.empty() || errno == ENOENT)) {
            fputs(JOURNAL_VIDE, stdout);
            return 0;
        }
        printf(JOURNAL_INACCESSIBLE, chemin.empty() ? "part2.don.journal" : chemin.c_str(), raisonEnFrancais(errno));
        return -1;
    }
    bool rien = true;
    paginer([&](FILE* sortie) {
        std::string texte;
        long debut = 0;
        for (int c; (c = getc(f)) != EOF;) {
            if (c != '\n') {
                texte += static_cast<char>(c);
                continue;
            }
            LigneJournal l;
            if (!lireLigneJournal(texte, l)) {
                fprintf(sortie, JOURNAL_ABIMEE, debut);
            } else if (static_cast<size_t>(l.numero) < retenus.size() && retenus[static_cast<size_t>(l.numero)] &&
                       (l.sorte != SorteLigne::exterieur || l.candidat != EXTERIEUR_SANS_CHANGEMENT) &&
                       (numero < 0 || (l.candidat == numero &&
                                       (l.sorte != SorteLigne::exterieur || exterieurDuCandidat(l))))) {
                // Reached only for a change the first pass kept; a negative number, cast to
                // size_t, falls beyond `retenus` and is refused.
                ecrireLigneFrancaise(sortie, l);
                rien = false;
            }
            debut += static_cast<long>(texte.size()) + 1;
            texte.clear();
        }
        // Bytes left without a line end are an unfinished last line, said as damaged like the
        // others.
        if (!texte.empty()) fprintf(sortie, JOURNAL_ABIMEE, debut);
        if (rien) fputs(JOURNAL_VIDE, sortie);
    });
    fclose(f);
    return 0;
}
