// journal_accord.h - whether part2.don.journal and part2.don agree, for
// the tests that run programs on one register: every change the journal
// counts as made is in the file as the newest line on its candidate left
// it (unless another program changed the file since, as the journal says
// or as the file last settled says), and the lines are
// numbered once each, in order.
#pragma once

#include <map>
#include <string>

#include "guichet/journal.h"
#include "part2/fichier.h"

// "" when they agree; otherwise what does not.
inline std::string desaccordJournal(const std::string& dossier) {
    const std::string fichier = dossier + "/part2.don";
    Nom nom;
    Identite identite;
    FILE* f = nullptr;
    mode_t type = 0;
    ListeCandidat l = nullptr;
    if (ouvrirEnLecture(fichier.c_str(), nom, identite, f, type) == Lecture::ouvert) {
        int n = 0;
        ErreurChargement erreur;
        l = chargerRegistre(f, n, &erreur, nullptr);
        if (erreur.presente) {
            LibererListeCandidat(l);
            return "part2.don does not read";
        }
    }
    Rebours rebours;
    rebours.identite = identiteDe(fichier);
    std::string faute;
    long precedent = 0;
    bool exterieurVu = false;
    std::map<long, bool> vus;  // candidates whose newest line was judged
    const bool lu = lireAReboursJournal(fichier + ".journal", [&](const LueDuJournal& lue) {
        if (lue.abimee) return true;
        const LigneJournal& e = lue.ligne;
        if (precedent != 0 && e.numero >= precedent) {
            faute = "line " + std::to_string(e.numero) + " after " + std::to_string(precedent);
            return false;
        }
        precedent = e.numero;
        // Another program wrote the file after the newest settled save (a
        // test's own writes among them), or a session said so.
        const bool regle = e.sorte == SorteLigne::confirme || e.sorte == SorteLigne::sansSuite;
        if (regle && !rebours.regle && e.fichier != rebours.identite) exterieurVu = true;
        if (e.sorte == SorteLigne::exterieur) exterieurVu = true;
        if (!changementAuRegistre(rebours, e) || exterieurVu || vus.count(e.candidat)) return true;
        vus[e.candidat] = true;
        LigneJournal ligne;
        if (!lireLigneJournal(*lue.texte, ligne)) return true;
        if (!memePhoto(photoDuCandidat(l, static_cast<int>(e.candidat)), ligne.apres)) {
            faute = "change " + std::to_string(e.numero) + " on candidate " + std::to_string(e.candidat) +
                    " is not in part2.don as it left it";
            return false;
        }
        return true;
    });
    LibererListeCandidat(l);
    if (!lu) return "the journal does not read";
    return faute;
}
