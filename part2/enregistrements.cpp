// enregistrements.cpp - the formatters of a record, in the file's form, the
// listing's, or both at once.
#include "enregistrements.h"

#include <cstring>
#include <initializer_list>

namespace {

// The averages are separated by a tab and a space in the file.
char* poserSeparateur(char* p) { return poserOctet(poserOctet(p, '\t'), ' '); }

// Each value of a choice is followed by a space in the listing.
char* poserFinChamp(char* p) { return poserOctet(poserOctet(p, ' '), '\n'); }

}  // namespace

// ---------------------------------------------------------------- the file

void ecrireChoixFichier(Tampon& t, ListeChoix l) {
    for (; l != nullptr; l = l->suiv) {
        char* p = place(t, PLACE_CHOIX);
        p = poserOctet(poserTexte(p, l->ch.ville), '\n');
        p = poserOctet(poserTexte(p, l->ch.departement), '\n');
        p = poserOctet(poserEntier(p, l->ch.valeur1), '\n');
        p = poserOctet(poserEntier(p, l->ch.valeur2), '\n');
        conclure(t, p);
    }
}

// One candidate block and its choice blocks.
void ecrireNoeudFichier(Tampon& t, const MaillonCandidat* m) {
    const Candidat& c = m->cand;
    char* p = place(t, PLACE_CANDIDAT);
    p = poserOctet(poserEntier(p, c.numero), '\n');
    p = poserOctet(poserTexte(p, c.nom), '\n');
    p = poserOctet(poserTexte(p, c.prenom), '\n');
    p = poserSeparateur(poserMoyenne(p, c.moyMaths));
    p = poserSeparateur(poserMoyenne(p, c.moyFrancais));
    p = poserSeparateur(poserMoyenne(p, c.moyAnglais));
    p = poserOctet(poserMoyenne(p, c.moySpecialite), '\n');
    p = poserOctet(poserEntier(p, c.nbChoix), '\n');
    conclure(t, p);
    ecrireChoixFichier(t, c.choix);
}

// ---------------------------------------------------------------- the listing

void ecrireCandidatListing(Tampon& t, const Candidat& c) {
    char* p = place(t, PLACE_CANDIDAT);
    p = poserOctet(poserEntier(p, c.numero), '\n');
    p = poserOctet(poserTexte(p, c.nom), '\n');
    p = poserOctet(poserTexte(p, c.prenom), '\n');
    p = poserOctet(poserMoyenne(p, c.moyMaths), '\t');
    p = poserOctet(poserMoyenne(p, c.moyFrancais), '\t');
    p = poserOctet(poserMoyenne(p, c.moyAnglais), '\t');
    p = poserOctet(poserMoyenne(p, c.moySpecialite), '\n');
    p = poserOctet(poserEntier(p, c.nbChoix), '\n');
    conclure(t, p);
}

void ecrireChoixListing(Tampon& t, const Choix& c) {
    char* p = place(t, PLACE_CHOIX);
    p = poserFinChamp(poserTexte(p, c.ville));
    p = poserFinChamp(poserTexte(p, c.departement));
    p = poserFinChamp(poserEntier(p, c.valeur1));
    p = poserFinChamp(poserEntier(p, c.valeur2));
    conclure(t, p);
}

void ecrireListeChoixListing(Tampon& t, ListeChoix l) {
    for (; l != nullptr; l = l->suiv) ecrireChoixListing(t, l->ch);
}

void ecrireNoeudListing(Tampon& t, const MaillonCandidat* m) {
    ecrireCandidatListing(t, m->cand);
    if (m->cand.choix == nullptr) ecrireOctets(t, SANS_CHOIX, LONGUEUR_SANS_CHOIX);
    ecrireListeChoixListing(t, m->cand.choix);
}

// ---------------------------------------------------------------- both
//
// The listing's bytes are the file's but for the separators (see the
// header), so each field is formatted once and put into both forms: the
// same layouts as ecrireCandidatListing and ecrireChoixListing, which the
// tests of the check pass compare with AffListeCandidat. A text is copied
// from its record, a number from where it was formatted, in moves of a
// fixed size rather than a call that copies its exact length: a field's
// room (tampon.h) covers the bytes past it, which the next field overwrites.

namespace {

// The fixed move of a number: a "%d" is at most 11 bytes, and most "%.2f".
constexpr size_t COPIE_COURTE = 16;
static_assert(COPIE_COURTE <= PLACE_ENTIER && COPIE_COURTE <= PLACE_MOYENNE);

// Where the two forms of a record are being put.
struct DeuxFormes {
    char* fichier;
    char* console;
};

void poserOctetDeuxFois(DeuxFormes& d, char c) {
    d.fichier = poserOctet(d.fichier, c);
    d.console = poserOctet(d.console, c);
}

void poserTexteDeuxFois(DeuxFormes& d, const char* texte) {
    const size_t n = longueurTexte(texte);
    memcpy(d.fichier, texte, TAILLE_TEXTE);
    memcpy(d.console, texte, TAILLE_TEXTE);
    d.fichier += n;
    d.console += n;
}

// A "%d" formatted into the file, then copied to the listing.
void poserEntierDeuxFois(DeuxFormes& d, int v) {
    char* const debut = d.fichier;
    d.fichier = poserEntier(debut, v);
    memcpy(d.console, debut, COPIE_COURTE);
    d.console += d.fichier - debut;
}

// A "%.2f" likewise: most take a few bytes, a huge value up to PLACE_MOYENNE.
void poserMoyenneDeuxFois(DeuxFormes& d, float v) {
    char* const debut = d.fichier;
    d.fichier = poserMoyenne(debut, v);
    const size_t n = static_cast<size_t>(d.fichier - debut);
    if (n <= COPIE_COURTE) memcpy(d.console, debut, COPIE_COURTE);
    else memcpy(d.console, debut, n);
    d.console += n;
}

// The end of a choice's field: " \n" in the listing, "\n" in the file.
void finirChampDeChoix(DeuxFormes& d) {
    d.console = poserOctet(d.console, ' ');
    poserOctetDeuxFois(d, '\n');
}

}  // namespace

void ecrireNoeudDeuxFois(Tampon& console, Tampon& fichier, const MaillonCandidat* m) {
    const Candidat& c = m->cand;
    DeuxFormes d{place(fichier, PLACE_CANDIDAT), place(console, PLACE_CANDIDAT + LONGUEUR_SANS_CHOIX)};
    poserEntierDeuxFois(d, c.numero);
    poserOctetDeuxFois(d, '\n');
    poserTexteDeuxFois(d, c.nom);
    poserOctetDeuxFois(d, '\n');
    poserTexteDeuxFois(d, c.prenom);
    poserOctetDeuxFois(d, '\n');
    for (float moyenne : {c.moyMaths, c.moyFrancais, c.moyAnglais}) {
        poserMoyenneDeuxFois(d, moyenne);
        poserOctetDeuxFois(d, '\t');
        d.fichier = poserOctet(d.fichier, ' ');
    }
    poserMoyenneDeuxFois(d, c.moySpecialite);
    poserOctetDeuxFois(d, '\n');
    poserEntierDeuxFois(d, c.nbChoix);
    poserOctetDeuxFois(d, '\n');
    if (c.choix == nullptr) {
        memcpy(d.console, SANS_CHOIX, LONGUEUR_SANS_CHOIX);
        d.console += LONGUEUR_SANS_CHOIX;
    }
    conclure(fichier, d.fichier);
    conclure(console, d.console);

    for (const MaillonChoix* ch = c.choix; ch != nullptr; ch = ch->suiv) {
        d = DeuxFormes{place(fichier, PLACE_CHOIX), place(console, PLACE_CHOIX)};
        poserTexteDeuxFois(d, ch->ch.ville);
        finirChampDeChoix(d);
        poserTexteDeuxFois(d, ch->ch.departement);
        finirChampDeChoix(d);
        poserEntierDeuxFois(d, ch->ch.valeur1);
        finirChampDeChoix(d);
        poserEntierDeuxFois(d, ch->ch.valeur2);
        finirChampDeChoix(d);
        conclure(fichier, d.fichier);
        conclure(console, d.console);
    }
}
