// enregistrements.cpp - the layout of a record, stated once, and its two
// forms as data: one writer puts a record in the file's form, the listing's,
// or both at once.
#include "socle/enregistrements.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "socle/visible.h"

namespace {

// ---------------------------------------------------------------- the two forms

// A form of a record: the bytes after each kind of field, the only bytes in
// which the file and the listing differ (see the header).
struct Forme {
    std::string_view finDeLigne;     // after numero, nom, prenom, the last average, nbChoix
    std::string_view entreMoyennes;  // after each of the first three averages
    std::string_view apresChoix;     // after each field of a choice
    std::string_view sansChoix;      // after a candidate node that has no choices
};

constexpr Forme FORME_FICHIER{"\n", "\t ", "\n", ""};
constexpr Forme FORME_LISTING{"\n", "\t", " \n", {SANS_CHOIX, LONGUEUR_SANS_CHOIX}};

// The room of enregistrements.h counts separators of at most two bytes, and
// the bytes after a node without choices only in the listing's room.
constexpr bool tientDansLaPlace(const Forme& f) {
    return f.finDeLigne.size() <= 2 && f.entreMoyennes.size() <= 2 && f.apresChoix.size() <= 2 &&
           f.sansChoix.size() <= LONGUEUR_SANS_CHOIX;
}
static_assert(tientDansLaPlace(FORME_FICHIER) && tientDansLaPlace(FORME_LISTING) &&
              FORME_FICHIER.sansChoix.empty());

// The fixed move of a number from one form to the other: a "%d" is at most
// 11 bytes, and most "%.2f".
constexpr size_t COPIE_COURTE = 16;
static_assert(COPIE_COURTE <= PLACE_ENTIER && COPIE_COURTE <= PLACE_MOYENNE);

// Where records are being put: into the file's form (FICHIER), the
// listing's (LISTING), or both. With both, each field is formatted once,
// into the file, and its bytes copied to the listing: a text from its
// record, a number from where it was formatted, in moves of a fixed size
// rather than a call that copies its exact length, since a field's room
// (tampon.h) covers the bytes past it, which the next field overwrites.
// ECHAPPE, for the listing alone, escapes the texts that need it.
template <bool FICHIER, bool LISTING, bool ECHAPPE = false>
class Sortie {
    static_assert(FICHIER || LISTING);
    static_assert(!ECHAPPE || (LISTING && !FICHIER));
    // What the two texts of a record may take more once escaped.
    static constexpr size_t EN_PLUS = ECHAPPE ? 2 * (PLACE_TEXTE_ECHAPPE - PLACE_TEXTE) : 0;

public:
    Sortie(Tampon* fichier, Tampon* console) : fichier_(fichier), console_(console) {}

    // Room for a record of `n` bytes, and in each form for what it puts
    // after a node without choices when `noeud` is set.
    void ouvrir(size_t n, bool noeud) {
        if constexpr (FICHIER) f_ = place(*fichier_, n + (noeud ? FORME_FICHIER.sansChoix.size() : 0));
        if constexpr (LISTING) c_ = place(*console_, n + EN_PLUS + (noeud ? FORME_LISTING.sansChoix.size() : 0));
    }
    void fermer() {
        if constexpr (FICHIER) conclure(*fichier_, f_);
        if constexpr (LISTING) conclure(*console_, c_);
    }

    // "%s" of a text field: the whole field copied, its length kept.
    void texte(const char* t) {
        const size_t n = longueurTexte(t);
        if constexpr (FICHIER) f_ = static_cast<char*>(memcpy(f_, t, TAILLE_TEXTE)) + n;
        if constexpr (LISTING && ECHAPPE) {
            // Most texts are printable ASCII, copied as the listing of the
            // stored bytes does; the others are looked at character by character.
            if (toutEnAsciiImprimable(t, n)) c_ = static_cast<char*>(memcpy(c_, t, TAILLE_TEXTE)) + n;
            else c_ = poserVisible(c_, t, n);
        } else if constexpr (LISTING) {
            c_ = static_cast<char*>(memcpy(c_, t, TAILLE_TEXTE)) + n;
        }
    }
    // "%d".
    void entier(int v) {
        char* const debut = premiere();
        premiere() = poserEntier(debut, v);
        if constexpr (FICHIER && LISTING) {
            memcpy(c_, debut, COPIE_COURTE);
            c_ += f_ - debut;
        }
    }
    // "%.2f": most take a few bytes, a huge value up to PLACE_MOYENNE.
    void moyenne(float v) {
        char* const debut = premiere();
        premiere() = poserMoyenne(debut, v);
        if constexpr (FICHIER && LISTING) {
            const size_t n = static_cast<size_t>(f_ - debut);
            if (n <= COPIE_COURTE) memcpy(c_, debut, COPIE_COURTE);
            else memcpy(c_, debut, n);
            c_ += n;
        }
    }
    // The bytes that each form puts after a field, or after a node, of kind `quoi`.
    void apres(std::string_view Forme::*quoi) {
        if constexpr (FICHIER) f_ = poser(f_, FORME_FICHIER.*quoi);
        if constexpr (LISTING) c_ = poser(c_, FORME_LISTING.*quoi);
    }

private:
    static char* poser(char* p, std::string_view octets) {
        memcpy(p, octets.data(), octets.size());
        return p + octets.size();
    }
    // Where a field is formatted: the file when it is written, the copies
    // going to the listing.
    char*& premiere() {
        if constexpr (FICHIER) return f_;
        else return c_;
    }

    Tampon* fichier_;
    Tampon* console_;
    char* f_ = nullptr;
    char* c_ = nullptr;
};

// ---------------------------------------------------------------- the record
//
// The two pieces of a record are inlined into every writer, as each writer
// is a loop over a register: out of line, the cursors would go through
// memory at every field.

// A candidate without its choices, in the order of the table of the header.
template <class S>
[[gnu::always_inline]] inline void poserCandidat(S& s, const Candidat& c) {
    s.entier(c.numero);
    s.apres(&Forme::finDeLigne);
    s.texte(c.nom);
    s.apres(&Forme::finDeLigne);
    s.texte(c.prenom);
    s.apres(&Forme::finDeLigne);
    for (float moyenne : {c.moyMaths, c.moyFrancais, c.moyAnglais}) {
        s.moyenne(moyenne);
        s.apres(&Forme::entreMoyennes);
    }
    s.moyenne(c.moySpecialite);
    s.apres(&Forme::finDeLigne);
    s.entier(c.nbChoix);
    s.apres(&Forme::finDeLigne);
}

// A choice.
template <class S>
[[gnu::always_inline]] inline void ecrireChoix(S& s, const Choix& c) {
    s.ouvrir(PLACE_CHOIX, false);
    s.texte(c.ville);
    s.apres(&Forme::apresChoix);
    s.texte(c.departement);
    s.apres(&Forme::apresChoix);
    s.entier(c.valeur1);
    s.apres(&Forme::apresChoix);
    s.entier(c.valeur2);
    s.apres(&Forme::apresChoix);
    s.fermer();
}

// By value: a writer whose address escapes into a call would have its
// cursors reread after every byte put, as a byte may alias anything.
template <class S>
void ecrireChoixDe(S s, ListeChoix l) {
    for (; l != nullptr; l = l->suiv) ecrireChoix(s, l->ch);
}

// A candidate node: its record, what each form puts when it has no
// choices, then its choices.
template <class S>
void ecrireNoeud(S& s, const MaillonCandidat* m) {
    const Candidat& c = m->cand;
    s.ouvrir(PLACE_CANDIDAT, true);
    poserCandidat(s, c);
    if (c.choix == nullptr) s.apres(&Forme::sansChoix);
    s.fermer();
    ecrireChoixDe(s, c.choix);
}

using AuFichier = Sortie<true, false>;
using AuListing = Sortie<false, true>;
using AuListingEchappe = Sortie<false, true, true>;

}  // namespace

// ---------------------------------------------------------------- the file

void ecrireChoixFichier(Tampon& t, ListeChoix l) {
    AuFichier s{&t, nullptr};
    ecrireChoixDe(s, l);
}

void ecrireNoeudFichier(Tampon& t, const MaillonCandidat* m) {
    AuFichier s{&t, nullptr};
    ecrireNoeud(s, m);
}

// ---------------------------------------------------------------- the listing

void ecrireCandidatListing(Tampon& t, const Candidat& c) {
    AuListing s{nullptr, &t};
    s.ouvrir(PLACE_CANDIDAT, false);
    poserCandidat(s, c);
    s.fermer();
}

void ecrireChoixListing(Tampon& t, const Choix& c) {
    AuListing s{nullptr, &t};
    ecrireChoix(s, c);
}

void ecrireListeChoixListing(Tampon& t, ListeChoix l) {
    AuListing s{nullptr, &t};
    ecrireChoixDe(s, l);
}

void ecrireNoeudListing(Tampon& t, const MaillonCandidat* m) {
    AuListing s{nullptr, &t};
    ecrireNoeud(s, m);
}

void ecrireNoeudListingEchappe(Tampon& t, const MaillonCandidat* m) {
    AuListingEchappe s{nullptr, &t};
    ecrireNoeud(s, m);
}

// ---------------------------------------------------------------- both

void ecrireNoeudDeuxFois(Tampon& console, Tampon& fichier, const MaillonCandidat* m) {
    Sortie<true, true> s{&fichier, &console};
    ecrireNoeud(s, m);
}
