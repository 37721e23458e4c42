// attente_test.cpp - who may take the register's lock, and what a session
// keeps of a clerk's work when another program got there first: the lock
// file's permission bits, a reader that tries to hold the writers back, a
// lock file that cannot serve, the identity of a chain of links, a hard
// link or an attribute that forbids the save, and a proposed number taken.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "guichet/registre_partage.h"
#include "outils.h"
#include "part2/fichier.h"
#include "registres.h"
#include "socle/sauvegarde.h"
#include "socle/verrou.h"

namespace {

const std::string UN_CANDIDAT = "1\n1042\nZola\nEmile\n12.50\t 14.00\t 9.75\t 15.00\n0\n";

mode_t modeDe(const std::string& chemin) {
    struct stat st {};
    if (lstat(chemin.c_str(), &st) != 0) throw std::runtime_error("lstat " + chemin);
    return st.st_mode & 07777;
}

class Attente : public ::testing::Test {
protected:
    DossierTemporaire d;
    DansDossier ici{d.chemin};
};

// The lock file is made with read and write for each class that may write
// the register and nothing for the others, whatever the umask; a lock file
// found wider, of this run's own, is narrowed once taken.
TEST_F(Attente, LeFichierVerrouNeSOuvreQuAuxEcrivains) {
    const struct {
        const char* pourquoi;
        mode_t registre;
        mode_t umask;
        int existant;  // the mode of a lock file found there, < 0: none
        mode_t attendu;
    } CAS[] = {
        {"a register its owner alone writes", 0644, 022, -1, 0600},
        {"a register its group writes too", 0664, 022, -1, 0660},
        {"a register everyone writes", 0666, 022, -1, 0666},
        {"a register others only read", 0640, 022, -1, 0600},
        {"a umask that takes the group's bits: they are given back, never more", 0660, 077, -1, 0660},
        {"a lock file left with 0666 by an older run: narrowed", 0644, 022, 0666, 0600},
        {"a lock file left with 0644: others could read it, narrowed", 0600, 022, 0644, 0600},
    };
    for (const auto& c : CAS) {
        SCOPED_TRACE(c.pourquoi);
        ecrireFichier("part2.don", UN_CANDIDAT);
        ASSERT_EQ(chmod("part2.don", c.registre), 0);
        if (c.existant >= 0) {
            ecrireFichier("part2.don.verrou", "");
            ASSERT_EQ(chmod("part2.don.verrou", static_cast<mode_t>(c.existant)), 0);
        }
        const mode_t avant = umask(c.umask);
        Registre r;
        const Prise prise = attendreRegistre(r, {.limiteMs = 1000});
        umask(avant);
        ASSERT_EQ(prise, Prise::tenu);
        EXPECT_EQ(modeDe("part2.don.verrou"), c.attendu);
        struct stat verrou {}, registre {};
        ASSERT_EQ(stat("part2.don.verrou", &verrou), 0);
        ASSERT_EQ(stat("part2.don", &registre), 0);
        EXPECT_EQ(verrou.st_gid, registre.st_gid) << "the lock file has the register's group";
        rendreRegistre(r);
        EXPECT_FALSE(existe("part2.don.verrou"));
    }
}

// A lock file that cannot serve is said, naming it and why, and no lock is
// taken: tpart2 then says it and leaves part2.don as it was.
TEST_F(Attente, UnFichierVerrouQuiNePeutServirEstNomme) {
    const struct {
        const char* pourquoi;
        void (*poser)();
        FauteVerrou faute;
        std::string ligne;
    } CAS[] = {
        {"a symbolic link", [] { ASSERT_EQ(symlink("ailleurs", "part2.don.verrou"), 0); }, FauteVerrou::lien,
         "c'est un lien symbolique"},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("part2.don.verrou", 0600), 0); }, FauteVerrou::tube, "c'est un tube nommé"},
        {"a directory", [] { ASSERT_EQ(mkdir("part2.don.verrou", 0700), 0); }, FauteVerrou::repertoire,
         "c'est un répertoire"},
    };
    for (const auto& c : CAS) {
        SCOPED_TRACE(c.pourquoi);
        ecrireFichier("part2.don", UN_CANDIDAT);
        c.poser();
        Registre r;
        EXPECT_EQ(attendreRegistre(r, {.limiteMs = 1000}), Prise::verrouFautif);
        EXPECT_EQ(r.fauteVerrou, c.faute);
        EXPECT_LT(r.verrou, 0);
        const Resultat passe = lancerTpart2(d.chemin);
        EXPECT_EQ(passe.statut, 255);
        const std::string fin = "apres affichage\npart2.don.verrou ne peut pas servir de verrou : " + c.ligne + "\n";
        EXPECT_GE(passe.sortie.size(), fin.size());
        EXPECT_EQ(passe.sortie.substr(passe.sortie.size() - std::min(fin.size(), passe.sortie.size())), fin);
        EXPECT_EQ(lireFichier("part2.don"), UN_CANDIDAT);
        ASSERT_EQ(system("rm -rf part2.don.verrou"), 0);
    }
}

// Opens the lock file for reading as `utilisateur` in a child and takes a
// read lock on it, then holds it until `fin` reads a byte: whether it could.
struct VerrouEnLecture {
    pid_t pid = -1;
    int fin = -1;
    bool tenu = false;
};

VerrouEnLecture lecteurQuiVerrouille(const std::string& fichier, int utilisateur) {
    int dit[2], fin[2];
    if (pipe(dit) != 0 || pipe(fin) != 0) throw std::runtime_error("pipe");
    VerrouEnLecture l;
    l.pid = fork();
    if (l.pid < 0) throw std::runtime_error("fork");
    if (l.pid == 0) {
        close(dit[0]);
        close(fin[1]);
        if (utilisateur >= 0) {
            const passwd* p = getpwuid(static_cast<uid_t>(utilisateur));
            if (setgroups(0, nullptr) != 0 || setgid(p != nullptr ? p->pw_gid : static_cast<gid_t>(utilisateur)) != 0 ||
                setuid(static_cast<uid_t>(utilisateur)) != 0)
                _exit(122);
        }
        const int fd = open(fichier.c_str(), O_RDONLY);
        struct flock f {};
        f.l_type = F_RDLCK;
        f.l_whence = SEEK_SET;
        const char tenu = fd >= 0 && fcntl(fd, F_OFD_SETLK, &f) == 0 ? '1' : '0';
        if (write(dit[1], &tenu, 1) != 1) _exit(1);
        char c;
        (void)read(fin[0], &c, 1);
        _exit(0);
    }
    close(dit[1]);
    close(fin[0]);
    char c = '0';
    if (read(dit[0], &c, 1) != 1) c = '0';
    close(dit[0]);
    l.fin = fin[1];
    l.tenu = c == '1';
    return l;
}

void laisserAller(VerrouEnLecture& l) {
    close(l.fin);
    attendre(l.pid);
}

// A user who may only read the register cannot open its lock file, so
// cannot hold its writers back with a read lock: neither on the lock file
// of a save under way nor on one a killed save left. tpart2 and a clerk's
// save then go as alone.
TEST(LecteurSeul, NeRetientPasLesEcrivains) {
    UTILISATEUR_SANS_DROITS(lecteur);
    if (lecteur < 0) GTEST_SKIP() << "needs root, to be a writer and a user who only reads";
    DossierTemporaire d;
    const std::string dossier = d / "registre";
    ASSERT_EQ(mkdir(dossier.c_str(), 0755), 0);  // the reader cannot make files there
    const struct {
        const char* pourquoi;
        bool laisseParUnTue;  // the lock file a killed save left; otherwise one held now
    } CAS[] = {
        {"the lock file of a save under way", false},
        {"the lock file a killed save left", true},
    };
    for (const auto& c : CAS) {
        SCOPED_TRACE(c.pourquoi);
        ecrireFichier(dossier + "/part2.don", UN_CANDIDAT);
        ASSERT_EQ(chmod((dossier + "/part2.don").c_str(), 0644), 0);
        const pid_t detenteur = fork();
        ASSERT_GE(detenteur, 0);
        if (detenteur == 0) {
            if (chdir(dossier.c_str()) != 0) _exit(120);
            Registre r;
            if (attendreRegistre(r, {.limiteMs = 1000}) != Prise::tenu) _exit(121);
            if (c.laisseParUnTue) _exit(0);  // as a kill leaves it: no removal, the kernel drops the lock
            pause();
            _exit(0);
        }
        while (!existe(dossier + "/part2.don.verrou")) usleep(1000);
        VerrouEnLecture l = lecteurQuiVerrouille(dossier + "/part2.don.verrou", lecteur);
        EXPECT_FALSE(l.tenu) << "a user who may only read took a lock on the lock file";
        if (!c.laisseParUnTue) {
            kill(detenteur, SIGKILL);
        }
        attendre(detenteur);
        Lancement passe;
        passe.programme = TPART2;
        passe.dossier = dossier;
        passe.environnement = {"PART2_ATTENTE_MS=2000"};
        const Resultat r = lancer(passe);
        EXPECT_EQ(r.statut, 0) << r.sortie.substr(r.sortie.size() - std::min<size_t>(200, r.sortie.size()));
        Lancement session = sessionSur(Menu::ecrans, dossier, "1\n1042\nc\n\nEmile Edouard\n\n\n\n\nq\n0\n");
        session.environnement = {"PART2_ATTENTE_MS=2000"};
        const Resultat s = lancer(session);
        EXPECT_EQ(s.statut, 0);
        EXPECT_NE(s.sortie.find("Enregistré : candidat 1042 corrigé, Zola Emile Edouard"), std::string::npos) << s.sortie;
        EXPECT_NE(lireFichier(dossier + "/part2.don").find("Emile Edouard"), std::string::npos);
        laisserAller(l);
        EXPECT_EQ(horsJournal(entreesDe(dossier)), std::vector<std::string>{"part2.don"});
    }
}

// The identity covers every link of a chain: re-pointing one in the middle
// (part2.don -> a -> reg) is seen, as re-pointing the first is.
TEST_F(Attente, UneChaineDeLiensRepointeeEstVue) {
    ecrireFichier("reg1", UN_CANDIDAT);
    ecrireFichier("reg2", UN_CANDIDAT);
    ASSERT_EQ(symlink("a", "part2.don"), 0);
    ASSERT_EQ(symlink("reg1", "a"), 0);
    const struct {
        const char* pourquoi;
        const char* lien;
    } CAS[] = {
        {"the link in the middle re-pointed", "a"},
        {"the first link re-pointed", "part2.don"},
    };
    for (const auto& c : CAS) {
        SCOPED_TRACE(c.pourquoi);
        Registre r;
        FILE* f = nullptr;
        mode_t type = 0;
        ASSERT_EQ(ouvrirRegistre(r, f, type), Lecture::ouvert);
        fclose(f);
        EXPECT_TRUE(registreInchange(r));
        const std::string avant = std::string(c.lien) == "a" ? "reg1" : "a";
        ASSERT_EQ(symlink("reg2", "nouveau"), 0);
        ASSERT_EQ(rename("nouveau", c.lien), 0);
        EXPECT_FALSE(registreInchange(r));
        ASSERT_EQ(unlink(c.lien), 0);
        ASSERT_EQ(symlink(avant.c_str(), c.lien), 0);
    }
}

// What a session makes of its change, all output captured.
struct EssaiDeSession {
    Enregistrement e;
    std::string dit;
};

EssaiDeSession enregistrerEnCapturant(RegistrePartage& r, const Changement& c) {
    EssaiDeSession essai;
    essai.dit = capturerSortie([&] {
        if (!appliquerAuRegistre(r, c)) return;
        bool ligne = false;
        essai.e = enregistrerChangements(r, &c, 1, ligne);
    });
    return essai;
}

Changement creation(int numero, const char* nom, bool propose) {
    return {.sorte = SorteChangement::creationCandidat,
            .candidat = candidat(numero, nom, "Anne", 10, 10, 10, 10),
            .numeroPropose = propose};
}

// part2.don as another clerk's save leaves it once it created 1043 Martin.
void autrePosteCree(const std::string& registre) {
    // `registre` holds one candidate: its count becomes 2.
    ecrireFichier("autre", "2\n" + registre.substr(2) + "1043\nMartin\nAnne\n10.00\t 10.00\t 10.00\t 10.00\n0\n");
    if (rename("autre", "part2.don") != 0) throw std::runtime_error("rename");
}

// Two clerks are offered the same free number, 1043; the other one saves
// first. This one, having taken the number proposed, is saved under the
// next free one and told both, whether its session saw the other's save
// before the change was applied or only under the lock; one who typed the
// number is refused that number only (the form asks for it again).
TEST_F(Attente, DeuxCreationsSurLeNumeroPropose) {
    const struct {
        const char* pourquoi;
        bool propose;
        bool vuAvant;  // the register brought up to date before the change is applied
        bool enregistre;
        std::string dit;
    } CAS[] = {
        {"the number proposed, the other's save seen under the lock", true, false, true,
         "le numéro 1043 vient d'être pris par un autre poste : candidat enregistré sous le numéro 1044\n"},
        {"the number proposed, the other's save seen before", true, true, true,
         "le numéro 1043 vient d'être pris par un autre poste : candidat enregistré sous le numéro 1044\n"},
        {"the number typed, the other's save seen under the lock", false, false, false,
         "part2.don a été modifié par un autre programme : le numéro 1043 est maintenant celui de Martin Anne, "
         "modification non enregistrée\n"},
    };
    for (const auto& c : CAS) {
        SCOPED_TRACE(c.pourquoi);
        ecrireFichier("part2.don", UN_CANDIDAT);
        RegistrePartage r;
        ASSERT_TRUE(chargerRegistrePartage(r));
        autrePosteCree(UN_CANDIDAT);
        if (c.vuAvant) registreAJour(r);
        const EssaiDeSession e = enregistrerEnCapturant(r, creation(1043, "Durand", c.propose));
        EXPECT_EQ(e.e.enregistre, c.enregistre) << e.dit;
        EXPECT_EQ(e.dit, c.dit);
        if (c.enregistre) {
            EXPECT_EQ(r.dernierNumeroCree, 1044);
        } else {
            EXPECT_EQ(r.dernierRefus, Refus::numeroPris);
        }
        const std::string fichier = lireFichier("part2.don");
        EXPECT_NE(fichier.find("1043\nMartin\n"), std::string::npos);
        EXPECT_EQ(fichier.find("Durand") != std::string::npos, c.enregistre) << fichier;
        if (c.enregistre) {
            EXPECT_NE(fichier.find("1044\nDurand\n"), std::string::npos);
        }
        LibererListeCandidat(r.liste);
    }
}

// A hard link made to part2.don during a session is seen before the save,
// which is not made; the session then only consults.
TEST_F(Attente, UnLienPhysiqueApparuEmpecheLaSauvegarde) {
    DossierTemporaire ailleurs;
    ecrireFichier("part2.don", UN_CANDIDAT);
    RegistrePartage r;
    ASSERT_TRUE(chargerRegistrePartage(r));
    EXPECT_EQ(obstacleAuxChangements(r), nullptr);
    ASSERT_EQ(link("part2.don", (ailleurs / "copie.don").c_str()), 0);
    const EssaiDeSession e = enregistrerEnCapturant(r, creation(7, "Martin", false));
    EXPECT_FALSE(e.e.enregistre);
    EXPECT_EQ(e.dit,
              "part2.don a maintenant d'autres liens physiques : un enregistrement les séparerait, "
              "modification non enregistrée\n");
    EXPECT_EQ(lireFichier("part2.don"), UN_CANDIDAT);
    EXPECT_EQ(lireFichier(ailleurs / "copie.don"), UN_CANDIDAT);
    EXPECT_NE(obstacleAuxChangements(r), nullptr);
    EXPECT_EQ(candidatsDuRegistre(r), 1) << "the change given up is not in the register held";
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    LibererListeCandidat(r.liste);
}

// An append-only or immutable register is said at the start: no save can
// replace it, and the session only consults.
TEST_F(Attente, UnAttributQuiInterditLeRemplacementEstDitAuDebut) {
    if (geteuid() != 0) GTEST_SKIP() << "only root sets the a and i attributes";
    const struct {
        const char* pourquoi;
        int drapeau;
        std::string raison;
    } CAS[] = {
        {"append-only (chattr +a)", FS_APPEND_FL, "le fichier n'accepte que des ajouts (attribut a)"},
        {"immutable (chattr +i)", FS_IMMUTABLE_FL, "le fichier est immuable (attribut i)"},
    };
    for (const auto& c : CAS) {
        SCOPED_TRACE(c.pourquoi);
        ecrireFichier("part2.don", UN_CANDIDAT);
        const int fd = open("part2.don", O_RDONLY);
        ASSERT_GE(fd, 0);
        int drapeaux = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &drapeaux) != 0 || (drapeaux |= c.drapeau, ioctl(fd, FS_IOC_SETFLAGS, &drapeaux)) != 0) {
            close(fd);
            GTEST_SKIP() << "the test's file system keeps no such attribute";
        }
        Lancement l = sessionSur(Menu::ecrans, d.chemin, "0\n");
        const Resultat s = lancer(l);
        drapeaux &= ~c.drapeau;
        ioctl(fd, FS_IOC_SETFLAGS, &drapeaux);
        close(fd);
        EXPECT_EQ(s.statut, 0);
        EXPECT_EQ(s.sortie.rfind("part2.don ne peut pas être enregistré : " + c.raison + "\n", 0), 0u) << s.sortie;
        EXPECT_EQ(lireFichier("part2.don"), UN_CANDIDAT);
        unlink("part2.don");
    }
}

}  // namespace
