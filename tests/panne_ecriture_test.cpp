// panne_ecriture_test.cpp - the save failing at every point where a write
// can fail: a file size limit at each byte count, a full file system, and
// each system call of the save failing in turn.
//
// Whatever the point, a failed save must say so in French, end with status
// 255, leave part2.don byte for byte as it was (a symbolic link staying a
// link to the same untouched file) and leave no temporary file behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "outils.h"
#include "registres.h"

namespace {

// A failed save says why: the file size limit, the device full, the system's reason.
const char ECHEC_LIMITE[] = "pb ecriture fichier part2.don : limite de taille de fichier atteinte\n";
const char ECHEC_PLEIN[] = "pb ecriture fichier part2.don : plus de place sur le périphérique\n";
const char ECHEC_ES[] = "pb ecriture fichier part2.don : erreur d'entrée-sortie\n";
const char ECHEC_OUVERTURE[] = "pb ouv fichier part2.don\n";

// Where part2.don stands in the scratch directory.
struct Disposition {
    bool lien;  // part2.don is a symbolic link to donnees/registre.don
};

struct Place {
    std::string fichier;                 // the file whose bytes are the register
    std::vector<std::string> attendues;  // entries of the run's directory afterwards
};

Place disposer(const DossierTemporaire& d, const Disposition& p, const std::string& octets) {
    const std::string fichier = poserRegistre(d, octets, p.lien);
    return {fichier, p.lien ? std::vector<std::string>{"donnees", "part2.don"} : std::vector<std::string>{"part2.don"}};
}

Resultat lancerLimite(const std::string& dossier, long limite) {
    Lancement l;
    l.programme = TPART2;
    l.dossier = dossier;
    l.limiteTailleFichier = limite;
    return lancer(l);
}

// A failed save: the listing as usual, then the message, nothing changed.
void verifierEchec(const Resultat& r, const std::string& listing, const char* message,
                   const DossierTemporaire& d, const Disposition& p, const Place& place,
                   const std::string& ancien) {
    EXPECT_TRUE(memesOctets(r.sortie, listing + message));
    EXPECT_EQ(r.statut, 255);
    EXPECT_TRUE(r.erreurs.empty()) << r.erreurs;
    EXPECT_TRUE(memesOctets(lireFichier(place.fichier), ancien));
    EXPECT_EQ(estLien(d / "part2.don"), p.lien);
    EXPECT_EQ(d.entrees(), place.attendues);
    if (p.lien) {
        EXPECT_EQ(entreesDe(d / "donnees"), std::vector<std::string>{"registre.don"});
    }
}

struct CasLimite {
    const char* nom;
    std::string ancien;
    Disposition disposition;
    long pas;  // byte counts tried: every `pas`th, and the points around each buffer flush and the end
};

const CasLimite CAS_LIMITE[] = {
    {"the shipped sample", lireFichier(EXEMPLES "/part2.don"), {false}, 1},
    {"the shipped sample behind a symbolic link", lireFichier(EXEMPLES "/part2.don"), {true}, 7},
    {"an empty register: the header alone", "", {false}, 1},
    {"3000 candidates: the writer's 64 KiB buffer is flushed several times", registreEnDesordre(3000, 1), {false}, 4099},
};

// The byte counts at which to limit a save of `taille` bytes.
std::vector<long> limites(size_t taille, long pas) {
    std::set<long> l;
    const long t = static_cast<long>(taille);
    for (long k = 0; k <= t; k += pas) l.insert(k);
    for (long bloc = 0; bloc <= t + 65536; bloc += 65536)
        for (long k = bloc - 2; k <= bloc + 2; ++k)
            if (k >= 0 && k <= t) l.insert(k);
    for (long k = t - 2; k <= t; ++k)
        if (k >= 0) l.insert(k);
    return {l.begin(), l.end()};
}

}  // namespace

TEST(PanneEcriture, LimiteDeTailleAChaqueOctet) {
    long essais = 0;
    for (const CasLimite& cas : CAS_LIMITE) {
        SCOPED_TRACE(cas.nom);
        DossierTemporaire d;
        Place place = disposer(d, cas.disposition, cas.ancien);
        const Resultat normal = lancerTpart2(d.chemin);
        ASSERT_EQ(normal.statut, 0) << normal.sortie;
        const std::string nouveau = lireFichier(place.fichier);
        ASSERT_FALSE(nouveau == cas.ancien) << "the case must make the save change the file";
        ASSERT_EQ(estLien(d / "part2.don"), cas.disposition.lien);

        for (long limite : limites(nouveau.size(), cas.pas)) {
            SCOPED_TRACE("file size limit " + std::to_string(limite) + " of " + std::to_string(nouveau.size()));
            ecrireFichier(place.fichier, cas.ancien);
            const Resultat r = lancerLimite(d.chemin, limite);
            ++essais;
            if (limite < static_cast<long>(nouveau.size())) {
                verifierEchec(r, normal.sortie, ECHEC_LIMITE, d, cas.disposition, place, cas.ancien);
            } else {
                EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
                EXPECT_EQ(r.statut, 0);
                EXPECT_TRUE(memesOctets(lireFichier(place.fichier), nouveau));
                EXPECT_EQ(d.entrees(), place.attendues);
            }
            if (testing::Test::HasFailure()) return;  // one broken point is enough to read
        }
    }
    printf("%ld write-failure points tried under a file size limit\n", essais);
}

namespace {

// A small tmpfs mounted over a scratch directory, unmounted at the end.
struct PetitTmpfs {
    DossierTemporaire d;
    bool monte = false;
    explicit PetitTmpfs(const std::string& options) {
        monte = mount("part2-test", d.chemin.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (monte) chmod(d.chemin.c_str(), 0777);
    }
    ~PetitTmpfs() {
        if (monte) umount2(d.chemin.c_str(), MNT_DETACH);
    }
};

// Fills the file system of `chemin` to its last byte with that file.
void remplir(const std::string& chemin) {
    int fd = open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    static const char zeros[4096] = {};
    while (write(fd, zeros, sizeof zeros) > 0) {
    }
    while (write(fd, zeros, 1) > 0) {
    }
    close(fd);
}

constexpr long PAGE = 4096;  // tmpfs counts its space in pages

}  // namespace

TEST(PanneEcriture, SystemeDeFichiersPlein) {
    const std::string ancien = registreEnDesordre(300, 1);  // about 20 KiB, saved into 6 pages
    std::string nouveau, listing;
    {
        DossierTemporaire t;
        ecrireFichier(t / "part2.don", ancien);
        listing = lancerTpart2(t.chemin).sortie;
        nouveau = lireFichier(t / "part2.don");
    }
    const long pagesNouveau = (static_cast<long>(nouveau.size()) + PAGE - 1) / PAGE;
    long essais = 0;
    // Free room from none to one page more than the new version needs.
    for (long libres = 0; libres <= pagesNouveau + 1; ++libres) {
        SCOPED_TRACE(std::to_string(libres) + " pages free, " + std::to_string(pagesNouveau) + " needed");
        PetitTmpfs fs("size=256k,mode=0777");
        if (!fs.monte) GTEST_SKIP() << "no tmpfs can be mounted here: " << strerror(errno);
        const DossierTemporaire& d = fs.d;
        ecrireFichier(d / "part2.don", ancien);
        mkdir((d / "plein").c_str(), 0777);
        remplir(d / "plein/remplissage");
        ASSERT_EQ(truncate((d / "plein/remplissage").c_str(),
                           static_cast<off_t>(lireFichier(d / "plein/remplissage").size()) - libres * PAGE), 0);
        const Resultat r = lancerTpart2(d.chemin);
        ++essais;
        if (libres < pagesNouveau) {
            Place place{d / "part2.don", {"part2.don", "plein"}};
            verifierEchec(r, listing, ECHEC_PLEIN, d, {false}, place, ancien);
        } else {
            EXPECT_TRUE(memesOctets(r.sortie, listing));
            EXPECT_EQ(r.statut, 0);
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), nouveau));
            EXPECT_EQ(d.entrees(), (std::vector<std::string>{"part2.don", "plein"}));
        }
    }
    printf("%ld saves tried on a full tmpfs\n", essais);
}

TEST(PanneEcriture, PlusDInodePourLeFichierTemporaire) {
    // The root directory and part2.don take the only two inodes: the
    // temporary file cannot be created, which is an open failure.
    PetitTmpfs fs("size=256k,nr_inodes=2,mode=0777");
    if (!fs.monte) GTEST_SKIP() << "no tmpfs can be mounted here: " << strerror(errno);
    const std::string ancien = lireFichier(EXEMPLES "/part2.don");
    ecrireFichier(fs.d / "part2.don", ancien);
    std::string listing;
    {
        DossierTemporaire t;
        ecrireFichier(t / "part2.don", ancien);
        listing = lancerTpart2(t.chemin).sortie;
    }
    const Resultat r = lancerTpart2(fs.d.chemin);
    Place place{fs.d / "part2.don", {"part2.don"}};
    verifierEchec(r, listing, ECHEC_OUVERTURE, fs.d, {false}, place, ancien);
}

namespace {

// One system call of the save misbehaving (the panne_es shim, tests/panne).
struct CasAppel {
    const char* appel;     // PART2_PANNE_ES
    bool reussit;          // the save must still succeed
    const char* pourquoi;
};

const CasAppel CAS_APPEL[] = {
    {"write", false, "a write fails with EIO"},
    {"fchmod", false, "the old file's permissions cannot be given to the new one"},
    {"fsync", false, "the flush to disk fails: the data may not be on it"},
    {"close", false, "close reports a delayed write that failed, as network file systems do"},
    {"rename", false, "the new version cannot take the old one's place"},
    {"write-court", true, "every write takes only half the bytes offered: the rest must follow"},
    {"write-eintr", true, "a write is interrupted by a signal before writing anything: it is tried again"},
};

}  // namespace

TEST(PanneEcriture, AppelSystemeDeLaSauvegardeEnEchec) {
#ifndef PANNE_ES
    GTEST_SKIP() << "the shim wraps system calls that the sanitizers wrap too: ordinary build only";
#else
    const std::string ancien = registreEnDesordre(3000, 2);  // several writes of the 64 KiB buffer
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", ancien);
    const Resultat normal = lancerTpart2(d.chemin);
    ASSERT_EQ(normal.statut, 0);
    const std::string nouveau = lireFichier(d / "part2.don");
    // The check pass's unnamed file, and the save under the lock that
    // takes its place where the system has no unnamed file.
    for (const char* sansNom : {"", "o_tmpfile"}) {
        for (const CasAppel& cas : CAS_APPEL) {
            SCOPED_TRACE(std::string(cas.appel) + ": " + cas.pourquoi + (*sansNom ? ", no unnamed file" : ""));
            ecrireFichier(d / "part2.don", ancien);
            Lancement l;
            l.programme = TPART2;
            l.dossier = d.chemin;
            l.environnement = {std::string("LD_PRELOAD=") + PANNE_ES, std::string("PART2_PANNE_ES=") + cas.appel,
                               std::string("PART2_PANNE_SANS_NOM=") + sansNom};
            const Resultat r = lancer(l);
            const std::string refus = *sansNom ? std::string("panne_es: refus ") + sansNom + "\n" : "";
            EXPECT_EQ(r.erreurs, refus + "panne_es: " + cas.appel + "\n") << "the fault was not met";
            if (cas.reussit) {
                EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
                EXPECT_EQ(r.statut, 0);
                EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), nouveau));
                EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
            } else {
                Resultat sansLeShim = r;  // its line is checked above
                sansLeShim.erreurs.clear();
                verifierEchec(sansLeShim, normal.sortie, ECHEC_ES, d, {false}, {d / "part2.don", {"part2.don"}},
                              ancien);
            }
        }
    }
#endif
}

TEST(PanneEcriture, VidagePendantLEcritureEnEchec) {
#ifndef PANNE_ES
    GTEST_SKIP() << "the shim wraps system calls that the sanitizers wrap too: ordinary build only";
#else
    // The file is put on disk while it is written, some megabytes at a
    // time. The kernel reports a failed write-back to one flush only: the
    // fsync at the end would succeed, so the save must fail on the first.
    const std::string ancien = registreEnDesordre(100000, 2);  // a dozen megabytes: flushed before the end
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", ancien);
    const Resultat normal = lancerTpart2(d.chemin);
    ASSERT_EQ(normal.statut, 0);
    ecrireFichier(d / "part2.don", ancien);
    Lancement l;
    l.programme = TPART2;
    l.dossier = d.chemin;
    l.environnement = {std::string("LD_PRELOAD=") + PANNE_ES, "PART2_PANNE_ES=fdatasync"};
    l.delaiSecondes = 60;
    Resultat r = lancer(l);
    EXPECT_EQ(r.erreurs, "panne_es: fdatasync\n") << "no flush happened while the file was written";
    r.erreurs.clear();
    verifierEchec(r, normal.sortie, ECHEC_ES, d, {false}, {d / "part2.don", {"part2.don"}}, ancien);
#endif
}

// The rename is on disk only once the directory is: after it, each replace
// puts the directory that holds the new file on disk (the shim sees the
// fsync of that directory after the rename), the register's save as the
// export, beside part2.don or beside the file its link leads to.
TEST(PanneEcriture, DossierMisSurDisqueApresLeRenommage) {
#ifndef PANNE_ES
    GTEST_SKIP() << "the shim wraps system calls that the sanitizers wrap too: ordinary build only";
#else
    const struct {
        const char* pourquoi;
        const char* programme;
        bool lien;  // part2.don a link to donnees/registre.don
        std::vector<std::string> arguments;
    } cas[] = {
        {"the check pass's save", TPART2, false, {}},
        {"the check pass's save, part2.don a link into donnees/", TPART2, true, {}},
        {"an export onto a new name", CANDIDATURES, false, {"--export", "inscrits.csv"}},
        {"an export with --force", CANDIDATURES, false, {"--export", "inscrits.csv", "--force"}},
        {"an export into a directory below", CANDIDATURES, true, {"--export", "donnees/inscrits.csv"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        poserRegistre(d, registreEnDesordre(50, 1), c.lien);
        Lancement l;
        l.programme = c.programme;
        l.dossier = d.chemin;
        l.arguments = c.arguments;
        l.environnement = {std::string("LD_PRELOAD=") + PANNE_ES, "PART2_PANNE_ES=fsync-dossier"};
        l.delaiSecondes = 20;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << r.sortie;
        EXPECT_EQ(r.erreurs, "panne_es: fsync-dossier\n") << "no fsync of the directory after the rename";
    }
#endif
}
