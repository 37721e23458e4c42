// tampon.cpp - the writer of bytes: its flushes and checked writes, and
// the "%.2f" of the values left to printf.
#include "tampon.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Collects output in a fixed buffer and sends it to a stream or a descriptor when room runs out or
// a caller flushes. The writers reserve room first, then append at `taille`. The buffer is emptied
// even after a failure, so they can go on without checking, and `erreur` tells the caller at the
// end.
bool viderTampon(Tampon& t) {
    if (!t.erreur && t.taille > 0) {
        if (t.flux != nullptr) {
            if (fwrite(t.octets, 1, t.taille, t.flux) != t.taille) t.erreur = true;
        } else {
            const char* p = t.octets;
            size_t reste = t.taille;
            while (reste > 0) {
                ssize_t k = write(t.fd, p, reste);
                if (k < 0 && errno == EINTR) continue;
                // A return of 0 counts as a failure too, or the loop might never end.
                if (k <= 0) {
                    t.erreur = true;
                    break;
                }
                p += k;
                reste -= static_cast<size_t>(k);
            }
        }
    }
    t.taille = 0;
    return !t.erreur;
}

void ecrireOctets(Tampon& t, const char* p, size_t n) {
    while (n > 0) {
        reserver(t, 1);
        // With 65530 bytes held and 10 to add, 6 go in, the next pass flushes, and 4 follow.
        size_t k = std::min(n, Tampon::CAPACITE - t.taille);
        memcpy(t.octets + t.taille, p, k);
        t.taille += k;
        p += k;
        n -= k;
    }
}

void ecrireTexte(Tampon& t, const char* texte) {
    size_t n = strnlen(texte, TAILLE_TEXTE - 1);
    reserver(t, n);
    memcpy(t.octets + t.taille, texte, n);
    t.taille += n;
}

void ecrireEntier(Tampon& t, int v) {
    reserver(t, PLACE_ENTIER);
    auto r = std::to_chars(t.octets + t.taille, t.octets + Tampon::CAPACITE, v);
    t.taille = static_cast<size_t>(r.ptr - t.octets);
}

void ecrireMoyenne(Tampon& t, float v) {
    reserver(t, PLACE_MOYENNE);
    t.taille += formaterMoyenne(t.octets + t.taille, v);
}

size_t formaterMoyenneParPrintf(char* sortie, float v) {
    // Even the largest float takes 42 characters with its decimals, so the returned length is what
    // was really written.
    return static_cast<size_t>(snprintf(sortie, PLACE_MOYENNE, "%.2f", static_cast<double>(v)));
}
