// historique.h - the journal read in French: `candidatures --journal
// [NUMÉRO]`, the card's history, the words of one line. Reads without any
// lock and never waits: a save appends whole lines, and lines not yet
// settled count only once part2.don is the file they led to.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "guichet/journal.h"

// What the line did, in French: "correction du candidat 12 DURAND Paul : maths 12.00 → 13.50".
std::string direLigne(const LigneJournal& l);
// The day and month ("2 janvier") and the time ("14:32") of an ISO 8601 date.
void jourEtHeure(const std::string& date, std::string& jour, std::string& heure);
// One line as the listing prints it: number, date, time, zone, user, what it did.
void ecrireLigneFrancaise(FILE* f, const LigneJournal& l);

// The lines of the journal `chemin` that are changes in part2.don (and the
// lines that say another program changed it), newest first, read from the
// end until `encore` says no more is wanted; it is given the fields that
// judge the line (lireEnTeteJournal) and the line itself, for
// lireLigneJournal. `identite`: part2.don now. False when the journal
// cannot be read.
template <class F>
bool changementsAReboursJournal(const std::string& chemin, const std::string& identite, F encore) {
    Rebours rebours;
    rebours.identite = identite;
    return lireAReboursJournal(chemin, [&](const LueDuJournal& l) {
        if (l.abimee) return true;
        const bool change = changementAuRegistre(rebours, l.ligne);
        if (!change && l.ligne.sorte != SorteLigne::exterieur) return true;
        return encore(l.ligne, *l.texte);
    });
}

// A candidate's changes, oldest first, from the journal of the register
// `r` resolves; the start of its history is its creation.
std::vector<LigneJournal> historiqueDe(const Registre& r, long numero);
// The card's `h`: those lines, or that there are none.
void afficherHistorique(const Registre& r, int numero);

// After a line that says another program changed the register (numero < 0)
// or candidate `numero`: who did, and when, from the newest change of the
// journal that touched it (with `sansMoi`, the newest by another user than
// this one: after a save of its own); nothing when the journal does not know.
void direDernierAuteur(const Registre& r, long numero, bool sansMoi = false);

// candidatures --journal: every change (numero < 0) or one candidate's,
// oldest first, through the pager on a terminal; the damaged lines said.
// The program's status.
int listerJournal(long numero);
