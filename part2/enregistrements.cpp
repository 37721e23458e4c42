// enregistrements.cpp - the formatters of a record, in the file's form, the
// listing's, or both at once.
#include "enregistrements.h"

#include <cstring>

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

// The listing's bytes are the file's but for the separators (see the
// header), so they are copied from the file's: the same layouts as
// ecrireCandidatListing and ecrireChoixListing, which the tests of the
// check pass compare with AffListeCandidat.
void ecrireNoeudDeuxFois(Tampon& console, Tampon& fichier, const MaillonCandidat* m) {
    const Candidat& c = m->cand;
    char* const f0 = place(fichier, PLACE_CANDIDAT);
    char* f = poserOctet(poserEntier(f0, c.numero), '\n');
    f = poserOctet(poserTexte(f, c.nom), '\n');
    f = poserOctet(poserTexte(f, c.prenom), '\n');
    char* moyennes[5];  // where each average starts, then the end of the last
    moyennes[0] = f;
    f = poserSeparateur(poserMoyenne(f, c.moyMaths));
    moyennes[1] = f;
    f = poserSeparateur(poserMoyenne(f, c.moyFrancais));
    moyennes[2] = f;
    f = poserSeparateur(poserMoyenne(f, c.moyAnglais));
    moyennes[3] = f;
    f = poserMoyenne(f, c.moySpecialite);
    moyennes[4] = f;
    f = poserOctet(f, '\n');
    f = poserOctet(poserEntier(f, c.nbChoix), '\n');
    conclure(fichier, f);

    char* l = place(console, PLACE_CANDIDAT + LONGUEUR_SANS_CHOIX);
    const size_t tete = static_cast<size_t>(moyennes[0] - f0);
    memcpy(l, f0, tete);
    l += tete;
    for (int i = 0; i < 3; ++i) {
        const size_t n = static_cast<size_t>(moyennes[i + 1] - moyennes[i]) - 1;  // without the space
        memcpy(l, moyennes[i], n);
        l += n;
    }
    const size_t reste = static_cast<size_t>(f - moyennes[3]);
    memcpy(l, moyennes[3], reste);
    l += reste;
    if (c.choix == nullptr) {
        memcpy(l, SANS_CHOIX, LONGUEUR_SANS_CHOIX);
        l += LONGUEUR_SANS_CHOIX;
    }
    conclure(console, l);

    for (const MaillonChoix* ch = c.choix; ch != nullptr; ch = ch->suiv) {
        char* const g0 = place(fichier, PLACE_CHOIX);
        char* fins[4];  // the line end of each field
        char* g = poserTexte(g0, ch->ch.ville);
        fins[0] = g;
        g = poserTexte(poserOctet(g, '\n'), ch->ch.departement);
        fins[1] = g;
        g = poserEntier(poserOctet(g, '\n'), ch->ch.valeur1);
        fins[2] = g;
        g = poserEntier(poserOctet(g, '\n'), ch->ch.valeur2);
        fins[3] = g;
        g = poserOctet(g, '\n');
        conclure(fichier, g);

        char* k = place(console, PLACE_CHOIX);
        const char* depuis = g0;
        for (char* fin : fins) {
            const size_t n = static_cast<size_t>(fin - depuis);
            memcpy(k, depuis, n);
            k += n;
            *k++ = ' ';
            *k++ = '\n';
            depuis = fin + 1;
        }
        conclure(console, k);
    }
}
