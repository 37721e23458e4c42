// journal.cpp - the journal's lines: their text, the reading from the end,
// the traces of the changes applied.
#include "guichet/journal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "part2/part2.h"
#include "socle/identite.h"

namespace {

// The control sum of a line: FNV-1a on 32 bits of what precedes it.
unsigned sommeJournal(const char* octets, size_t n) {
    // Unsigned arithmetic wraps modulo 2^32, as the sum requires. The reader recomputes the same
    // sum, so a change here would make lines already written read as damaged.
    unsigned h = 2166136261u;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(octets[i]);
        h *= 16777619u;
    }
    return h;
}

// A value inside a field: the separators of fields and of their parts,
// the line end and the escape itself escaped.
void echapper(std::string& sortie, const char* valeur) {
    // For example "A|B" becomes A, backslash, bar, B. With raw tabs and line ends gone from the
    // values, a reader can cut the file at line ends and a line at tabs.
    for (const char* p = valeur; *p != '\0'; ++p) {
        switch (*p) {
        case '\\': sortie += "\\\\"; break;
        case '\t': sortie += "\\t"; break;
        case '\n': sortie += "\\n"; break;
        case '\r': sortie += "\\r"; break;
        case '|': sortie += "\\|"; break;
        case ';': sortie += "\\;"; break;
        default: sortie += *p;
        }
    }
}

void ajouterMoyenne(std::string& s, float v) {
    char t[32];
    snprintf(t, sizeof t, "%.2f", static_cast<double>(v));
    s += t;
}

void ajouterEntier(std::string& s, long v) { s += std::to_string(v); }

void ecrireFichePhoto(std::string& s, const Photo& p) {
    if (!p.present) {
        s += '-';
        return;
    }
    echapper(s, p.fiche.nom);
    s += '|';
    echapper(s, p.fiche.prenom);
    for (float v : {p.fiche.moyMaths, p.fiche.moyFrancais, p.fiche.moyAnglais, p.fiche.moySpecialite}) {
        s += '|';
        ajouterMoyenne(s, v);
    }
}

void ecrireChoixPhoto(std::string& s, const Photo& p) {
    if (!p.present) {
        s += '-';
        return;
    }
    // A present candidate without choices leaves the field empty, which lireChoixPhoto tells apart
    // from the "-" of an absent one.
    bool premier = true;
    for (const Choix& c : p.choix) {
        if (!premier) s += ';';
        premier = false;
        echapper(s, c.ville);
        s += '|';
        echapper(s, c.departement);
        s += '|';
        ajouterEntier(s, c.valeur1);
        s += '|';
        ajouterEntier(s, c.valeur2);
    }
}

// The index in this table is the value of SorteLigne, in writing and in reading: the two orders
// must stay the same, and a changed word would no longer match the lines already written.
const char* const NOMS_DES_SORTES[] = {"creation", "ajout",    "remplacement", "suppression", "correction",
                                       "retrait",  "confirme", "sans-suite",   "exterieur"};
constexpr int NOMBRE_DE_SORTES = 9;

// `texte` cut at the separator `sep` not escaped; the parts still escaped.
std::vector<std::string> couper(const std::string& texte, char sep) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < texte.size(); ++i) {
        // An escaped pair is copied untouched, so that its second byte isn't taken for a separator
        // and the part can be cut again: choices are cut at ';', then each one at '|'.
        if (texte[i] == '\\' && i + 1 < texte.size()) {
            parts.back() += texte[i];
            parts.back() += texte[++i];
        } else if (texte[i] == sep) {
            parts.emplace_back();
        } else {
            parts.back() += texte[i];
        }
    }
    return parts;
}

// An escaped value into `dest` of TAILLE_TEXTE bytes; false when it is too long.
bool desechapper(const std::string& v, char* dest) {
    size_t n = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '\\') {
            if (++i == v.size()) return false;
            switch (v[i]) {
            case 't': c = '\t'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            default: c = v[i];
            }
        }
        // Keeps one byte for the final zero: at most TAILLE_TEXTE - 1 bytes of text fit.
        if (n + 1 >= static_cast<size_t>(TAILLE_TEXTE)) return false;
        dest[n++] = c;
    }
    dest[n] = '\0';
    return true;
}

bool lireLong(const std::string& s, long& v) {
    // strtol would turn an empty text into 0 with `fin` already at the end, so it is refused
    // first. errno is cleared below because strtol sets it on overflow but never resets it.
    if (s.empty()) return false;
    char* fin = nullptr;
    errno = 0;
    v = strtol(s.c_str(), &fin, 10);
    return errno == 0 && *fin == '\0';
}

bool lireFlottant(const std::string& s, float& v) {
    if (s.empty()) return false;
    char* fin = nullptr;
    v = strtof(s.c_str(), &fin);
    return *fin == '\0';
}

bool lireFiche(const std::string& champ, Photo& p) {
    p = Photo{};
    if (champ == "-") return true;
    const std::vector<std::string> parts = couper(champ, '|');
    if (parts.size() != 6) return false;
    p.present = true;
    Candidat& c = p.fiche;
    return desechapper(parts[0], c.nom) && desechapper(parts[1], c.prenom) && lireFlottant(parts[2], c.moyMaths) &&
           lireFlottant(parts[3], c.moyFrancais) && lireFlottant(parts[4], c.moyAnglais) &&
           lireFlottant(parts[5], c.moySpecialite);
}

bool lireChoixPhoto(const std::string& champ, Photo& p) {
    // Relies on lireFiche having filled `p.present` just before: the two fields must agree on
    // whether the candidate exists.
    if (champ == "-") return !p.present;
    if (!p.present) return false;
    if (champ.empty()) return true;
    for (const std::string& un : couper(champ, ';')) {
        const std::vector<std::string> parts = couper(un, '|');
        Choix c{};
        long v1 = 0, v2 = 0;
        if (parts.size() != 4 || !desechapper(parts[0], c.ville) || !desechapper(parts[1], c.departement) ||
            !lireLong(parts[2], v1) || !lireLong(parts[3], v2))
            return false;
        c.valeur1 = static_cast<int>(v1);
        c.valeur2 = static_cast<int>(v2);
        p.choix.push_back(c);
    }
    p.fiche.nbChoix = static_cast<int>(p.choix.size());
    return true;
}

bool dansPaires(const std::map<long, long>& paires, long n) {
    // The pairs are inclusive ranges. With 10-15 and 20-20, 12 finds 20 as the first greater key,
    // steps back to 10 and is within 15; 17 also steps back to 10 but is past 15; 5 has nothing
    // before it. Only one range is looked at, so ranges must not overlap.
    auto p = paires.upper_bound(n);
    if (p == paires.begin()) return false;
    --p;
    return n >= p->first && n <= p->second;
}

Photo photographier(const MaillonCandidat* m) {
    Photo p;
    if (m == nullptr) return p;
    p.present = true;
    p.fiche = m->cand;
    // The choices are copied into the photo's own vector and the pointer is cleared, so the photo
    // does not depend on the list's nodes, which a later change may replace or remove.
    p.fiche.choix = nullptr;
    for (const MaillonChoix* k = m->cand.choix; k != nullptr; k = k->suiv) p.choix.push_back(k->ch);
    return p;
}

}  // namespace

Photo photoDuCandidat(ListeCandidat l, int numero) { return photographier(recherchenum(l, numero)); }

Photo photoDuMaillon(const MaillonCandidat* m) { return photographier(m); }

// Applies one change and, only if it succeeds, adds its photos before and after to `traces`. The
// photo before has to be taken first, as the change may replace or remove the node.
Application appliquerEtTracer(ListeCandidat& l, const Changement& c, std::vector<Trace>& traces) {
    Trace t;
    t.changement = c;
    const MaillonCandidat* vise = nullptr;
    if (c.sorte != SorteChangement::creationCandidat) {
        vise = candidatVise(l, c.candidat);
        t.avant = photographier(vise);
    }
    const Application a = appliquerChangement(l, c);
    if (!a) return a;
    switch (c.sorte) {
    case SorteChangement::creationCandidat:
        // The number it was given: the next free one when the one proposed was taken.
        t.changement.candidat.numero = a.numero;
        t.apres.present = true;
        t.apres.fiche = t.changement.candidat;
        t.apres.fiche.choix = nullptr;
        if (c.avecChoix) t.apres.choix.push_back(c.nouveau);
        t.apres.fiche.nbChoix = static_cast<int>(t.apres.choix.size());
        break;
    case SorteChangement::retraitCandidat: break;
    case SorteChangement::correctionCandidat:
        // Its node was replaced: the record is the one typed, the choices kept.
        t.apres = t.avant;
        // `vise` is not read here, since it points at the node that was replaced; only `default`
        // uses it after the change.
        memcpy(t.apres.fiche.nom, c.corrige.nom, TAILLE_TEXTE);
        memcpy(t.apres.fiche.prenom, c.corrige.prenom, TAILLE_TEXTE);
        t.apres.fiche.moyMaths = c.corrige.moyMaths;
        t.apres.fiche.moyFrancais = c.corrige.moyFrancais;
        t.apres.fiche.moyAnglais = c.corrige.moyAnglais;
        t.apres.fiche.moySpecialite = c.corrige.moySpecialite;
        break;
    default: t.apres = photographier(vise); break;  // changed in place
    }
    traces.push_back(t);
    return a;
}

std::string cheminJournal(const Registre& r) { return r.cible.empty() ? std::string() : r.cible + ".journal"; }

void resoudreSansVerrou(Registre& r) {
    FILE* f = nullptr;
    mode_t type = 0;
    if (ouvrirRegistre(r, f, type) == Lecture::ouvert) fclose(f);
}

// Writes eleven fields, each followed by a tab, then the sum of all that precedes it, last tab
// included. `date` and `fichier` go unescaped, so they must hold no tab, line end or backslash.
std::string formerLigneJournal(const LigneJournal& l) {
    std::string s;
    s.reserve(256);
    ajouterEntier(s, l.numero);
    s += '\t';
    s += l.date;
    s += '\t';
    echapper(s, l.utilisateur.c_str());
    s += '\t';
    const int sorte = static_cast<int>(l.sorte);
    s += sorte < NOMBRE_DE_SORTES ? NOMS_DES_SORTES[sorte] : "?";
    s += '\t';
    ajouterEntier(s, l.reference);
    s += '\t';
    ajouterEntier(s, l.candidat);
    s += '\t';
    ecrireFichePhoto(s, l.avant);
    s += '\t';
    ecrireChoixPhoto(s, l.avant);
    s += '\t';
    ecrireFichePhoto(s, l.apres);
    s += '\t';
    ecrireChoixPhoto(s, l.apres);
    s += '\t';
    s += l.fichier;
    s += '\t';
    char somme[16];
    snprintf(somme, sizeof somme, "%08x\n", sommeJournal(s.data(), s.size()));
    s += somme;
    return s;
}

// `texte` comes without its line end. This is the full check of a line: the sum, the number of
// fields, then the values. `l` is meaningful only when it returns true.
bool lireLigneJournal(const std::string& texte, LigneJournal& l) {
    l = LigneJournal{};
    const size_t tab = texte.rfind('\t');
    if (tab == std::string::npos || texte.size() - tab != 9) return false;
    char* fin = nullptr;
    const unsigned long somme = strtoul(texte.c_str() + tab + 1, &fin, 16);
    if (*fin != '\0' || somme != sommeJournal(texte.data(), tab + 1)) return false;
    const std::vector<std::string> champs = couper(texte.substr(0, tab), '\t');
    if (champs.size() != 11) return false;
    int sorte = 0;
    while (sorte < NOMBRE_DE_SORTES && champs[3] != NOMS_DES_SORTES[sorte]) ++sorte;
    l.sorte = static_cast<SorteLigne>(sorte);
    char utilisateur[256];
    l.date = champs[1];
    // Unescaping never lengthens a text, so this one test keeps the loop below inside the buffer,
    // with room for the final zero.
    if (champs[2].size() >= sizeof utilisateur) return false;
    // The name is unescaped as a text field is, only longer.
    size_t n = 0;
    for (size_t i = 0; i < champs[2].size(); ++i) utilisateur[n++] = champs[2][i] == '\\' ? champs[2][++i] : champs[2][i];
    utilisateur[n] = '\0';
    l.utilisateur = utilisateur;
    l.fichier = champs[10];
    // The order matters: each lireFiche must run before the lireChoixPhoto of the same photo.
    return sorte < NOMBRE_DE_SORTES && lireLong(champs[0], l.numero) && lireLong(champs[4], l.reference) &&
           lireLong(champs[5], l.candidat) && lireFiche(champs[6], l.avant) && lireChoixPhoto(champs[7], l.avant) &&
           lireFiche(champs[8], l.apres) && lireChoixPhoto(champs[9], l.apres);
}

// Quick reading used while going back through the file: it checks neither the sum nor the photos,
// and leaves `date`, `avant` and `apres` as they were. Callers that need these go through
// lireLigneJournal.
bool lireEnTeteJournal(const std::string& texte, LigneJournal& l) {
    // The starts of the twelve fields.
    size_t debuts[12];
    size_t n = 0;
    debuts[n++] = 0;
    for (size_t i = 0; i < texte.size() && n <= 12; ++i)
        if (texte[i] == '\t') {
            if (n == 12) return false;
            debuts[n++] = i + 1;
        }
    if (n != 12 || texte.size() - debuts[11] != 8) return false;
    auto champ = [&](int k) { return std::string_view(texte).substr(debuts[k], debuts[k + 1] - 1 - debuts[k]); };
    auto entier = [&](int k, long& v) {
        const std::string_view s = champ(k);
        // Eighteen characters can't overflow a 64-bit long: the largest value, 999999999999999999,
        // is below 2^63.
        if (s.empty() || s.size() > 18) return false;
        long x = 0;
        bool negatif = s[0] == '-';
        for (size_t i = negatif ? 1 : 0; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            x = x * 10 + (s[i] - '0');
        }
        v = negatif ? -x : x;
        return true;
    };
    const std::string_view sorte = champ(3);
    int k = 0;
    while (k < NOMBRE_DE_SORTES && sorte != NOMS_DES_SORTES[k]) ++k;
    if (k == NOMBRE_DE_SORTES) return false;
    l.sorte = static_cast<SorteLigne>(k);
    const std::string_view utilisateur = champ(2);
    l.utilisateur.clear();
    for (size_t i = 0; i < utilisateur.size(); ++i)
        l.utilisateur += utilisateur[i] == '\\' && i + 1 < utilisateur.size() ? utilisateur[++i] : utilisateur[i];
    l.fichier.assign(champ(10));
    return entier(0, l.numero) && entier(4, l.reference) && entier(5, l.candidat);
}

bool parcourirAReboursJournal(const std::string& chemin, bool (*voir)(const LueDuJournal&, void*), void* contexte) {
    // O_NONBLOCK keeps the open from waiting if the path is a named pipe; fstat then refuses
    // whatever is not a regular file. A missing journal counts as a reading with no lines.
    const int fd = open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    constexpr off_t BLOC = 1 << 16;
    off_t position = st.st_size;
    std::string reste;  // the start of a line whose beginning lies in an earlier block
    bool derniere = true;
    std::vector<char> bloc(BLOC);
    bool suite = true;
    bool lu = true;
    // Hands one line (without its end) to `voir`.
    LueDuJournal l;
    std::string texte;
    auto donner = [&](off_t debut, bool sansFin) {
        l.texte = &texte;
        l.derniere = sansFin;
        l.abimee = sansFin || !lireEnTeteJournal(texte, l.ligne);
        if (l.abimee) l.ligne = LigneJournal{};
        l.ligne.debut = debut;
        suite = voir(l, contexte);
    };
    while (suite && position > 0) {
        const off_t taille = position < BLOC ? position : BLOC;
        position -= taille;
        ssize_t n = pread(fd, bloc.data(), static_cast<size_t>(taille), position);
        // A short read, for instance on a file cut meanwhile, ends the walk with false; lines
        // already handed over are not taken back.
        if (n != taille) {
            lu = false;
            break;
        }
        // The lines of the block, from its end; the bytes after its last line end go with `reste`.
        off_t fin = taille;
        // Take "ab", line end, "cd", line end: the line end at 5 leaves an empty tail that is
        // dropped, the one at 2 gives "cd" starting at 3, and "ab" waits in `reste` until the
        // beginning of the file is reached.
        while (suite && fin > 0) {
            const void* trouve = memrchr(bloc.data(), '\n', static_cast<size_t>(fin));
            if (trouve == nullptr) break;
            const off_t i = static_cast<const char*>(trouve) - bloc.data();
            texte.assign(bloc.data() + i + 1, bloc.data() + fin);
            texte += reste;
            reste.clear();
            if (!(texte.empty() && derniere)) donner(position + i + 1, derniere);
            derniere = false;
            fin = i;
        }
        // Blocks come in backward order, so the new bytes go in front. A line longer than a block
        // gathers here over several turns.
        if (suite) reste.insert(0, bloc.data(), static_cast<size_t>(fin));
    }
    // The first line has no line end before it, so the loop can't hand it over. If the file holds
    // no line end at all, `derniere` is still true and marks it unfinished.
    if (suite && lu && position == 0 && !reste.empty()) {
        texte = std::move(reste);
        donner(0, derniere);
    }
    close(fd);
    return lu;
}

// To be called from the newest line to the oldest with the same `r`: a change is settled by a line
// written after it, whose verdict must already be in `r` when the change is reached.
bool changementAuRegistre(Rebours& r, const LigneJournal& l) {
    switch (l.sorte) {
    case SorteLigne::confirme:
        // `reference` and `candidat` hold here the first and last numbers of a range: 10 and 12
        // settle the changes 10, 11 and 12.
        r.confirmes.emplace(l.reference, l.candidat);
        r.regle = true;
        return false;
    case SorteLigne::sansSuite:
        r.sansSuite.emplace(l.reference, l.candidat);
        r.regle = true;
        return false;
    case SorteLigne::exterieur: r.regle = true; return false;
    case SorteLigne::inconnue: return false;
    default: break;
    }
    // The ranges are asked first, and `sansSuite` prevails. A change in no range isn't counted
    // once a newer settling or outside line has set `regle`.
    if (dansPaires(r.sansSuite, l.numero)) return false;
    if (dansPaires(r.confirmes, l.numero)) return true;
    // Unsettled: in part2.don once it is no longer the file the change was made on.
    return !r.regle && r.identite != l.fichier;
}

// Compared whole, as text, with the one stored in a line, so the format must not vary: device,
// inode, size, then both times with nanoseconds padded to nine digits.
std::string texteIdentite(const Identite& i) {
    if (!i.existe) return "-";
    char t[160];
    snprintf(t, sizeof t, "%llx:%llx:%lld:%lld.%09ld:%lld.%09ld", static_cast<unsigned long long>(i.peripherique),
             static_cast<unsigned long long>(i.inode), static_cast<long long>(i.taille),
             static_cast<long long>(i.modification.tv_sec), i.modification.tv_nsec,
             static_cast<long long>(i.changement.tv_sec), i.changement.tv_nsec);
    return t;
}

std::string identiteDe(const std::string& cible) {
    struct stat st;
    if (cible.empty() || stat(cible.c_str(), &st) != 0) return "-";
    Identite i;
    noterFichierEcrit(i, &st);
    return texteIdentite(i);
}

// getuid gives the real user, not the effective one. The name lives in `tampon` and is copied into
// the returned string; with no entry, or one too long for the buffer, the number serves instead.
std::string utilisateurReel() {
    char tampon[1024];
    struct passwd pw;
    struct passwd* trouve = nullptr;
    if (getpwuid_r(getuid(), &pw, tampon, sizeof tampon, &trouve) == 0 && trouve != nullptr) return pw.pw_name;
    return std::to_string(static_cast<unsigned long>(getuid()));
}

std::string dateMaintenant() {
    const time_t t = time(nullptr);
    struct tm tm;
    localtime_r(&t, &tm);
    const long decalage = tm.tm_gmtoff;
    // The sign is written apart, so the minutes come from the absolute offset: 3600 seconds give
    // 60, "+01:00"; -12600 give 210, "-03:30". The modulo keeps the hours on two digits.
    const int minutes = static_cast<int>(((decalage < 0 ? -decalage : decalage) / 60) % (100 * 60));
    char texte[64];
    snprintf(texte, sizeof texte, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
             tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, decalage < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return texte;
}
