// ordre.cpp - ICU's French collator for the screens' order and searches.
#include "guichet/ordre.h"

#include <algorithm>
#include <cstring>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include "socle/eclaireur.h"
#include "socle/memoire.h"
#include "socle/parallele.h"

namespace {

// Two collators, opened once: the order (three levels, punctuation and
// spaces shifted to a fourth) and the searches (letters alone). A thread
// works on a clone of its own, as ICU makes them for that.
struct Collateurs {
    UCollator* ordre = nullptr;
    UCollator* lettres = nullptr;
};

UCollator* ouvrirCollateur(UColAttributeValue force) {
    UErrorCode e = U_ZERO_ERROR;
    UCollator* c = ucol_open("fr", &e);
    if (U_FAILURE(e)) return nullptr;
    ucol_setAttribute(c, UCOL_STRENGTH, force, &e);
    ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &e);
    return c;
}

const Collateurs& collateurs() {
    static const Collateurs c = [] {
        Collateurs n;
        n.ordre = ouvrirCollateur(UCOL_QUATERNARY);
        n.lettres = ouvrirCollateur(UCOL_PRIMARY);
        // ICU's data is built into its library: a collator it cannot open
        // is one it had no memory for.
        if (n.ordre == nullptr || n.lettres == nullptr) plusDeMemoire();
        return n;
    }();
    return c;
}

// A clone of `modele` for one task on a thread, closed at its end.
struct CollateurDuFil {
    UCollator* c;
    explicit CollateurDuFil(const UCollator* modele) {
        UErrorCode e = U_ZERO_ERROR;
        c = ucol_clone(modele, &e);
        if (U_FAILURE(e) || c == nullptr) plusDeMemoire();
    }
    ~CollateurDuFil() { ucol_close(c); }
    CollateurDuFil(const CollateurDuFil&) = delete;
    CollateurDuFil& operator=(const CollateurDuFil&) = delete;
};

// The key of `texte` (UTF-8; a byte of no sequence read as U+FFFD) under
// `c`, appended to `cle`, its terminating zero included.
void ajouterCle(const UCollator* c, const char* texte, size_t n, std::vector<uint8_t>& cle) {
    UChar u[64];
    int32_t longueur = 0;
    UErrorCode e = U_ZERO_ERROR;
    u_strFromUTF8WithSub(u, 64, &longueur, texte, static_cast<int32_t>(n), 0xFFFD, nullptr, &e);
    if (U_FAILURE(e)) longueur = 0;
    uint8_t court[128];
    int32_t k = ucol_getSortKey(c, u, longueur, court, sizeof court);
    if (k <= static_cast<int32_t>(sizeof court)) {
        cle.insert(cle.end(), court, court + k);
        return;
    }
    const size_t avant = cle.size();
    cle.resize(avant + static_cast<size_t>(k));
    k = ucol_getSortKey(c, u, longueur, cle.data() + avant, k);
    cle.resize(avant + static_cast<size_t>(k));
}

// The keys a task has made, by the text they are of: a register holds its
// first names many times over, and its namesakes side by side, and a key
// copied costs a fraction of one made. Bounded, so that a register of
// names all different costs a look more, never a table as big as itself.
class ClesConnues {
public:
    // Appends the key of `texte` to `bloc`, made or copied.
    void ajouter(const UCollator* c, const char* texte, std::vector<uint8_t>& bloc) {
        const size_t n = strlen(texte);
        Connue& k = cases_[dispersion(texte, n) & (CASES - 1)];
        if (k.texte != nullptr && k.longueurTexte == n && memcmp(k.texte, texte, n) == 0) {
            const size_t avant = bloc.size();
            bloc.resize(avant + k.longueur);
            memcpy(bloc.data() + avant, bloc.data() + k.debut, k.longueur);
            return;
        }
        const size_t avant = bloc.size();
        ajouterCle(c, texte, n, bloc);
        k = {texte, n, static_cast<uint32_t>(avant), static_cast<uint32_t>(bloc.size() - avant)};
    }

private:
    static constexpr size_t CASES = 1024;
    struct Connue {
        const char* texte = nullptr;  // a field of the register, which outlives the keys' making
        size_t longueurTexte = 0;
        uint32_t debut = 0, longueur = 0;  // its key, in the task's block
    };
    static uint64_t dispersion(const char* texte, size_t n) {
        uint64_t h = 14695981039346656037ull;  // FNV-1a
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(texte[i])) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    Connue cases_[CASES];
};

// Candidates a task of the walks on several threads takes.
constexpr size_t PAR_TACHE = 1 << 14;

size_t tachesPour(size_t n) { return (n + PAR_TACHE - 1) / PAR_TACHE; }

// The number last, its bytes in an order memcmp keeps: the sign bit flipped.
void ajouterNumero(std::vector<uint8_t>& cle, int numero) {
    const uint32_t n = static_cast<uint32_t>(numero) ^ 0x80000000u;
    for (int decalage = 24; decalage >= 0; decalage -= 8) cle.push_back(static_cast<uint8_t>(n >> decalage));
}

// The first eight bytes of a key as one number, so that most comparisons
// of a sort are one of numbers.
uint64_t tete(const uint8_t* cle, size_t n) {
    uint64_t t = 0;
    for (size_t i = 0; i < 8; ++i) t = (t << 8) | (i < n ? cle[i] : 0);
    return t;
}

// The particles a French directory leaves out before a surname.
bool estParticule(const std::string& cle) {
    static const std::vector<std::string> particules = [] {
        std::vector<std::string> p;
        for (const char* mot : {"de", "du", "des", "d", "le", "la", "les", "van", "von"}) {
            std::vector<uint8_t> cle;
            ajouterCle(collateurs().lettres, mot, strlen(mot), cle);
            p.emplace_back(cle.begin(), cle.end() - 1);
        }
        return p;
    }();
    return std::find(particules.begin(), particules.end(), cle) != particules.end();
}

bool estSeparateur(unsigned char c) { return c == ' ' || c == '\'' || c == '-' || c == '\t'; }

// The words of `texte`, cut at spaces (the no-break one too), hyphens and
// apostrophes (the typographic one too), each as the key of its letters.
std::vector<std::string> motsDe(const UCollator* lettres, const char* texte) {
    std::vector<std::string> mots;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(texte);
    std::vector<uint8_t> cle;
    while (*p != '\0') {
        size_t sep = 0;
        if (estSeparateur(*p)) sep = 1;
        else if (p[0] == 0xC2 && p[1] == 0xA0) sep = 2;
        else if (p[0] == 0xE2 && p[1] == 0x80 && p[2] == 0x99) sep = 3;  // ’
        if (sep > 0) {
            p += sep;
            continue;
        }
        const unsigned char* debut = p;
        while (*p != '\0' && !estSeparateur(*p) && !(p[0] == 0xC2 && p[1] == 0xA0) &&
               !(p[0] == 0xE2 && p[1] == 0x80 && p[2] == 0x99))
            ++p;
        cle.clear();
        ajouterCle(lettres, reinterpret_cast<const char*>(debut), static_cast<size_t>(p - debut), cle);
        if (cle.size() > 1) mots.emplace_back(cle.begin(), cle.end() - 1);
    }
    return mots;
}

bool debuteParLettres(const std::string& texte, const std::string& debut) {
    return texte.size() >= debut.size() && texte.compare(0, debut.size(), debut) == 0;
}

// The letters of the words from `premier` on, one after the other.
std::string collees(const std::vector<std::string>& mots, size_t premier, size_t fin) {
    std::string s;
    for (size_t i = premier; i < fin; ++i) s += mots[i];
    return s;
}

// Whether the surname's words, its leading particles left out or not,
// begin with the letters `debut`.
bool nomCommencePar(const std::vector<std::string>& nom, const std::string& debut) {
    for (size_t i = 0; i < nom.size(); ++i) {
        if (debuteParLettres(collees(nom, i, nom.size()), debut)) return true;
        if (!estParticule(nom[i])) return false;
    }
    return false;
}

bool trouve(const UCollator* lettres, const Candidat& c, const Recherche& r) {
    const std::vector<std::string> nom = motsDe(lettres, c.nom);
    const size_t n = r.mots.size();
    if (nomCommencePar(nom, collees(r.mots, 0, n))) return true;
    // The surname in the first words typed, the start of the first name in the rest.
    std::vector<std::string> prenom;
    for (size_t k = n - 1; k >= 1; --k) {
        if (!nomCommencePar(nom, collees(r.mots, 0, k))) continue;
        if (prenom.empty()) prenom = motsDe(lettres, c.prenom);
        if (debuteParLettres(collees(prenom, 0, prenom.size()), collees(r.mots, k, n))) return true;
    }
    return false;
}

}  // namespace

std::vector<const Candidat*> candidatsDe(ListeCandidat l) {
    std::vector<const Candidat*> v;
    for (; l != nullptr; l = l->suiv) v.push_back(&l->cand);
    return v;
}

ClesFrancaises clesFrancaises(const std::vector<const Candidat*>& candidats) {
    const size_t taches = tachesPour(candidats.size());
    ClesFrancaises c;
    c.blocs.resize(taches);
    c.cles.resize(candidats.size());
    c.longueurs.resize(candidats.size());
    c.tetes.resize(candidats.size());
    auto tache = [&](size_t t) {
        const CollateurDuFil ordre(collateurs().ordre);
        ClesConnues noms, prenoms;
        std::vector<uint8_t>& bloc = c.blocs[t];
        const size_t premier = t * PAR_TACHE, fin = std::min(candidats.size(), premier + PAR_TACHE);
        bloc.reserve((fin - premier) * 48);
        std::vector<uint32_t> debuts;
        debuts.reserve(fin - premier + 1);
        for (size_t i = premier; i < fin; ++i) {
            // The records lie where the file put them: asked for ahead.
            if (i + Eclaireur::AVANCE < fin)
                precharger(reinterpret_cast<uintptr_t>(candidats[i + Eclaireur::AVANCE]), sizeof(Candidat));
            const Candidat& k = *candidats[i];
            debuts.push_back(static_cast<uint32_t>(bloc.size()));
            noms.ajouter(ordre.c, k.nom, bloc);
            prenoms.ajouter(ordre.c, k.prenom, bloc);
            ajouterNumero(bloc, k.numero);
        }
        debuts.push_back(static_cast<uint32_t>(bloc.size()));
        // The block no longer grows: its bytes stay where they are.
        for (size_t i = premier; i < fin; ++i) {
            c.cles[i] = bloc.data() + debuts[i - premier];
            c.longueurs[i] = debuts[i - premier + 1] - debuts[i - premier];
            c.tetes[i] = tete(c.cles[i], c.longueurs[i]);
        }
    };
    collateurs();  // opened before the threads start
    enParallele(taches, tache);
    return c;
}

bool avantEnFrancais(const ClesFrancaises& c, uint32_t i, uint32_t j) {
    const size_t na = c.longueurs[i], nb = c.longueurs[j];
    const int ordre = memcmp(c.cles[i], c.cles[j], std::min(na, nb));
    return ordre != 0 ? ordre < 0 : na < nb;
}

void rangerEnFrancais(std::vector<const Candidat*>& candidats) {
    const ClesFrancaises cles = clesFrancaises(candidats);
    struct Element {
        uint64_t tete;
        uint32_t indice;
    };
    // Spread by the first byte of their key, then each share sorted on its
    // own thread: a letter's candidates never mix with another's.
    const size_t n = candidats.size();
    const std::vector<uint64_t>& tetes = cles.tetes;
    std::vector<size_t> debuts(257, 0);
    for (uint32_t i = 0; i < n; ++i) ++debuts[(tetes[i] >> 56) + 1];
    for (size_t k = 1; k < debuts.size(); ++k) debuts[k] += debuts[k - 1];
    std::vector<Element> elements(n);
    std::vector<size_t> places(debuts.begin(), debuts.end() - 1);
    for (uint32_t i = 0; i < n; ++i) elements[places[tetes[i] >> 56]++] = {tetes[i], i};
    auto trier = [&](size_t k) {
        std::sort(elements.begin() + static_cast<ptrdiff_t>(debuts[k]),
                  elements.begin() + static_cast<ptrdiff_t>(debuts[k + 1]), [&](const Element& a, const Element& b) {
                      if (a.tete != b.tete) return a.tete < b.tete;
                      return avantEnFrancais(cles, a.indice, b.indice);
                  });
    };
    if (n > PAR_TACHE) enParallele(256, trier);
    else
        for (size_t k = 0; k < 256; ++k) trier(k);
    std::vector<const Candidat*> ranges(n);
    auto rassembler = [&](size_t t) {
        for (size_t i = t * PAR_TACHE, fin = std::min(n, i + PAR_TACHE); i < fin; ++i)
            ranges[i] = candidats[elements[i].indice];
    };
    enParallele(tachesPour(n), rassembler);
    candidats.swap(ranges);
}

Recherche lireRecherche(const std::string& tape) { return {motsDe(collateurs().lettres, tape.c_str())}; }

std::vector<const Candidat*> chercher(const std::vector<const Candidat*>& candidats, const Recherche& r) {
    if (r.mots.empty()) return {};
    const size_t taches = tachesPour(candidats.size());
    std::vector<std::vector<const Candidat*>> parts(taches);
    collateurs();
    estParticule("");  // the particles' keys made before the threads start
    auto tache = [&](size_t t) {
        const CollateurDuFil lettres(collateurs().lettres);
        const size_t fin = std::min(candidats.size(), (t + 1) * PAR_TACHE);
        for (size_t i = t * PAR_TACHE; i < fin; ++i)
            if (trouve(lettres.c, *candidats[i], r)) parts[t].push_back(candidats[i]);
    };
    enParallele(taches, tache);
    std::vector<const Candidat*> trouves;
    for (const auto& p : parts) trouves.insert(trouves.end(), p.begin(), p.end());
    rangerEnFrancais(trouves);
    return trouves;
}
