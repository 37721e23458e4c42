// tampon.cpp - the writer of bytes: its flushes and checked writes, and
// the "%.2f" of the values left to printf.
#include "socle/tampon.h"

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The errno of the last write to a file that failed, from whichever thread
// made it: the save says why it failed.
std::atomic<int> raisonEchec{0};

void noterEchec(ssize_t k) { raisonEchec.store(k < 0 ? errno : ENOSPC, std::memory_order_relaxed); }

}  // namespace

int raisonDuDernierEchec() { return raisonEchec.load(std::memory_order_relaxed); }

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
                if (k <= 0) {
                    noterEchec(k);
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

namespace {

// Writes the bytes of `morceaux` (at most 64), in order, to `fd`, however
// many each call takes; false on a failure.
bool ecrireMorceaux(int fd, iovec* morceaux, int n) {
    while (n > 0) {
        ssize_t k = writev(fd, morceaux, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            noterEchec(k);
            return false;
        }
        for (; n > 0 && static_cast<size_t>(k) >= morceaux->iov_len; ++morceaux, --n)
            k -= static_cast<ssize_t>(morceaux->iov_len);
        if (n > 0) {  // a part of the next one
            morceaux->iov_base = static_cast<char*>(morceaux->iov_base) + k;
            morceaux->iov_len -= static_cast<size_t>(k);
        }
    }
    return true;
}

}  // namespace

bool viderEnsemble(Tampon* const* tampons, size_t n, bool erreur) {
    constexpr size_t PAR_APPEL = 64;
    iovec morceaux[PAR_APPEL];
    for (size_t debut = 0; debut < n; debut += PAR_APPEL) {
        int k = 0;
        for (size_t i = debut; i < n && i < debut + PAR_APPEL; ++i) {
            Tampon& t = *tampons[i];
            if (t.taille > 0) morceaux[k++] = iovec{t.octets, t.taille};
        }
        if (!erreur && k > 0) erreur = !ecrireMorceaux(tampons[debut]->fd, morceaux, k);
    }
    for (size_t i = 0; i < n; ++i) {
        tampons[i]->taille = 0;
        tampons[i]->erreur = erreur;
    }
    return !erreur;
}

void ecrireOctets(Tampon& t, const char* p, size_t n) {
    while (n > 0) {
        reserver(t, 1);
        size_t k = std::min(n, Tampon::CAPACITE - t.taille);
        memcpy(t.octets + t.taille, p, k);
        t.taille += k;
        p += k;
        n -= k;
    }
}

void ecrireEntier(Tampon& t, int v) {
    reserver(t, PLACE_ENTIER);
    auto r = std::to_chars(t.octets + t.taille, t.octets + Tampon::CAPACITE, v);
    t.taille = static_cast<size_t>(r.ptr - t.octets);
}

size_t formaterMoyenneParPrintf(char* sortie, float v) {
    return static_cast<size_t>(snprintf(sortie, PLACE_MOYENNE, "%.2f", static_cast<double>(v)));
}
