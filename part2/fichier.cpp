// fichier.cpp - the application file "part2.don": its loader and its writer.
// The layout of its blocks is in enregistrements.h; the block readers in
// blocs.h, the reading in parts in parties.h, the atomic save in
// sauvegarde.h.
#include "part2/fichier.h"

#include <cstdio>

#include "socle/blocs.h"
#include "socle/enregistrements.h"
#include "socle/lecteur.h"
#include "socle/parcours.h"
#include "socle/parties.h"
#include "part2/part2.h"
#include "socle/sauvegarde.h"
#include "socle/tampon.h"
#include "socle/tri_cles.h"
#include "socle/verrou.h"

// Loads `f` through chargerRegistre, which sorts and closes it, then merges the result into `l`.
// `n` receives the count the file announces, not the length of the merged list. An Ordre of the
// nodes just read would not describe that merged list, hence the nullptr.
ListeCandidat Chargementlistecandidat(FILE* f, ListeCandidat l, int& n, ErreurChargement* erreur) {
    return FusionListeCandidat(l, chargerRegistre(f, n, erreur, nullptr));
}

// Closes `f` on both paths. `n` is set only once a count has been read, so an empty file leaves
// the caller's value. After a fault, what lireBlocs returned is still sorted and handed back: the
// caller has to look at `erreur` before saving the list.
ListeCandidat chargerRegistre(FILE* f, int& n, ErreurChargement* erreur, Ordre* ordre) {
    ListeCandidat lus = nullptr;
    int annonces = 0;
    // On false, `f` has to be still open: the sequential reader below starts again from the count
    // and can say where a fault lies.
    if (lireEnParties(f, lus, annonces)) {
        fclose(f);
        n = annonces;
        if (erreur != nullptr) *erreur = ErreurChargement{};
        return TrierCandidatsCharges(lus, ordre);
    }
    Lecteur lecteur;
    ouvrirLecteur(lecteur, f, true);
    Faute faute;
    int nombreLus = 0;
    Lu lu = lireEntier(lecteur, annonces);
    if (lu == Lu::ok) {
        n = annonces;
        lus = lireBlocs(lecteur, annonces, faute, nombreLus);
        if (faute.defaut == Defaut::aucun) {
            // Only white may follow the announced blocks: with a count of 2, the start of a third
            // block is noted as apresDernier.
            sauterBlancs(lecteur);
            if (regarder(lecteur) >= 0) noter(faute, lecteur, Defaut::apresDernier, Lu::ok, nullptr);
        }
    } else if (lu != Lu::fin) {  // an empty or all-white file is the empty register
        verifier(lu, faute, lecteur, RUBRIQUE_EN_TETE);
    }
    // A failed read can look like the end of the file, so the flag is checked even when the blocks
    // raised no fault; one already noted is kept.
    if (faute.defaut == Defaut::aucun && lecteur.erreurES)
        noter(faute, lecteur, Defaut::lecture, Lu::erreurES, nullptr);
    fermerLecteur(lecteur);
    fclose(f);
    if (erreur != nullptr) {
        erreur->presente = faute.defaut != Defaut::aucun;
        erreur->ligne = faute.ligne;
        decrire(faute, annonces, nombreLus, erreur->motif);
    }
    return TrierCandidatsCharges(lus, ordre);
}

// Leaves `f` open and drops the fault: fields not reached keep the zeros of `c{}`.
Choix lireC(FILE* f) {
    Lecteur l;
    ouvrirLecteur(l, f, false);
    Choix c{};
    Faute faute;
    lireBlocChoix(l, c, faute);
    fermerLecteur(l);
    return c;
}

// The chain of && stops at the first fault, leaving later fields zero. `choix` is null whatever
// count was read.
Candidat lireCa(FILE* f) {
    Lecteur l;
    ouvrirLecteur(l, f, false);
    Candidat c{};
    Faute faute;
    (void)(verifier(lireEntier(l, c.numero), faute, l, NUMERO) && sauterOctet(l) &&
           verifier(lireLigne(l, c.nom), faute, l, NOM) &&
           verifier(lireLigne(l, c.prenom), faute, l, PRENOM) && lireMoyennesEtNombre(l, c, faute));
    fermerLecteur(l);
    c.choix = nullptr;
    return c;
}

void saveChx(ListeChoix l, FILE* f) {
    Tampon t;
    t.flux = f;
    ecrireChoixFichier(t, l);
    viderTampon(t);
}

// Writes no count line; sauverRegistre puts its own before the blocks.
void saveC(ListeCandidat l, FILE* f) {
    Tampon t;
    t.flux = f;
    ecrireCandidatsFichier(t, l);
    viderTampon(t);
}

void AfficherErreurChargement(const ErreurChargement& erreur) { signalerFaute(erreur.ligne, erreur.motif); }

// Takes no lock: Save and testchgt do so before the call. `n` is written as given, so it must
// equal the length of `l`, or the next load finds a fault.
Situation sauverRegistre(Registre& r, ListeCandidat l, int n, const Ordre* ordre) {
    Sauvegarde s;
    const Situation ouverture = ouvrirSauvegarde(s, r);
    if (ouverture != Situation::aucune) return ouverture;
    Tampon t;
    t.fd = s.fd;
    ecrireEntier(t, n);
    ecrireOctet(t, '\n');
    const bool enTranches =
        ordre != nullptr ? ecrireSelonOrdre(*ordre, nullptr, &t) : ecrireParTranches(l, nullptr, &t);
    // False must mean that no candidate reached `t`, since this writes the whole list.
    if (!enTranches) ecrireCandidatsFichier(t, l);
    return terminerSauvegarde(s, t);
}

void listerRegistre(ListeCandidat l, const Ordre* ordre) {
    if (ordre == nullptr || ordre->noeuds == nullptr) {
        AffListeCandidat(l);
        return;
    }
    Tampon console;
    console.flux = stdout;
    if (!ecrireSelonOrdre(*ordre, &console, nullptr)) {
        for (; l != nullptr; l = l->suiv) ecrireNoeudListing(console, l);
    }
    viderTampon(console);
}

// If the new file cannot be prepared, the listing still goes out and `w.etat` is untouched; from
// aFaire, placerReecriture then makes a full save.
void listerEnReecrivant(Reecriture& w, Registre& r, ListeCandidat l, int n, const Ordre* ordre) {
    const bool ouverte = preparerSauvegarde(w.sauvegarde, r) == Situation::aucune;
    if (ouverte) {
        w.fichier.fd = w.sauvegarde.fd;
        ecrireEntier(w.fichier, n);
        ecrireOctet(w.fichier, '\n');
    }
    Tampon console;
    console.flux = stdout;
    listerEtEcrire(l, ordre, console, ouverte ? &w.fichier : nullptr);
    viderTampon(console);
    if (ouverte)
        w.etat = finirSauvegardePreparee(w.sauvegarde, w.fichier) ? EtatReecriture::ecrite : EtatReecriture::enEchec;
}

// A failed writing is reported without another try. A written file is put in place, unless
// `aRefaire` comes back true, which leads to a full save as aFaire does.
Situation placerReecriture(Reecriture& w, Registre& r, ListeCandidat l, int n, const Ordre* ordre) {
    if (w.etat == EtatReecriture::enEchec) return Situation::echecEcriture;
    bool aRefaire = w.etat == EtatReecriture::aFaire;
    if (!aRefaire) {
        const Situation fin = placerSauvegardePreparee(w.sauvegarde, aRefaire);
        if (!aRefaire) return fin;
    }
    w.etat = EtatReecriture::aFaire;
    return sauverRegistre(r, l, n, ordre);
}

// Going back to aFaire makes a second call harmless.
void abandonnerReecriture(Reecriture& w) {
    if (w.etat == EtatReecriture::ecrite) abandonnerSauvegardePreparee(w.sauvegarde);
    w.etat = EtatReecriture::aFaire;
}

// Holds the register for the length of the save alone: nothing was read
// through it, so there is nothing to compare.
void Save(ListeCandidat l, int n) {
    Registre r;
    if (!prendreRegistre(r)) terminer(Situation::occupe);
    const Situation fin = sauverRegistre(r, l, n);
    // Given back before the outcome is looked at, so a failed save releases the register too.
    rendreRegistre(r);
    if (fin != Situation::aucune) terminer(fin);
}
