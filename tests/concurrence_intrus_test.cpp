// concurrence_intrus_test.cpp - a program that ignores the lock changing
// part2.don behind a clerk's or a tpart2's back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "registres.h"

#include "concurrence.h"

namespace {

// Appends to part2.don as a program that knows nothing of the lock.
void ajouterSansVerrou(const DossierTemporaire& d, const std::string& octets) {
    Lancement l;
    l.programme = "/bin/sh";
    l.dossier = d.chemin;
    l.delaiSecondes = DELAI_ENFANT;
    // sh reads its commands from standard input: the first line is the command.
    l.entree = "cat >> part2.don <<'FIN'\n" + octets + "FIN\n";
    ASSERT_EQ(lancer(l).statut, 0);
}

// What a program that ignores the lock appends: one more block than the header says.
const std::string BLOC_AJOUTE = "7\nIntrus\nMarc\n10 10 10 10\n0\n";

// ---------------------------------------------------------------- a program that ignores the lock

// What becomes of a change typed meanwhile.
enum class Issue {
    relue,        // the file reads: the change is made on it, saved, and the save says so
    illisible,    // the file no longer reads: the loader's line, nothing saved
    neTientPlus,  // the file reads, the change no longer applies to it: said, nothing saved
};

// What a program that ignores the lock may do to part2.don while a clerk
// types; `apres` is what it leaves.
struct Intrusion {
    const char* nom;
    void (*faire)(const DossierTemporaire& d);
    std::string apres;
    Issue issue;       // for the session
    std::string ligne;  // what the session then says, when it does not save
};

const std::string AUTRE = "1\n7\nIntrus\nMarc\n10 10 10 10\n0\n";

// What stat says of part2.don now.
struct stat etatDe(const DossierTemporaire& d) {
    struct stat st;
    if (stat((d / "part2.don").c_str(), &st) != 0) throw std::runtime_error("stat part2.don");
    return st;
}

bool memeInstant(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Gives part2.don these access and modification times, as touch -r or a
// copy that keeps times would.
void dater(const DossierTemporaire& d, const timespec& acces, const timespec& modification) {
    const timespec dates[2] = {acces, modification};
    if (utimensat(AT_FDCWD, (d / "part2.don").c_str(), dates, 0) != 0) throw std::runtime_error("utimensat");
}

// The change must really be of the kind its row names, or the row proves nothing.
void exiger(bool vrai, const char* quoi) {
    if (!vrai) throw std::runtime_error(std::string("the change behind the lock is not what it should be: ") + quoi);
}

// A blank line appended, then the times it had put back: the same inode
// and times, one byte more.
void ajoutDateRemise(const DossierTemporaire& d) {
    const struct stat avant = etatDe(d);
    ajouterSansVerrou(d, "\n");
    dater(d, avant.st_atim, avant.st_mtim);
    const struct stat apres = etatDe(d);
    exiger(apres.st_ino == avant.st_ino && apres.st_size == avant.st_size + 1, "same inode, one byte more");
    exiger(memeInstant(apres.st_mtim, avant.st_mtim), "the modification time put back");
}

// The big register with its last value, the second integer of the last
// choice, changed from 0 to 1: the same length.
std::string grosRegistreRetouche() {
    std::string s = grosRegistre();
    if (s.size() < 2 || s.compare(s.size() - 2, 2, "0\n") != 0) throw std::runtime_error("unexpected register end");
    s[s.size() - 2] = '1';
    return s;
}

// Rewrites that byte in place: no truncation, no new inode.
void retoucherSurPlace(const DossierTemporaire& d, off_t taille) {
    const int fd = open((d / "part2.don").c_str(), O_WRONLY);
    if (fd < 0) throw std::runtime_error("open part2.don");
    const bool ecrit = pwrite(fd, "1", 1, taille - 2) == 1;
    close(fd);
    if (!ecrit) throw std::runtime_error("pwrite part2.don");
}

// That byte rewritten in place, then the modification time given the same
// second and other nanoseconds, as a write within the same second as the
// holder's read would leave it.
void retoucheMemeSeconde(const DossierTemporaire& d) {
    const struct stat avant = etatDe(d);
    retoucherSurPlace(d, avant.st_size);
    timespec modification = avant.st_mtim;
    modification.tv_nsec = modification.tv_nsec == 999999999 ? modification.tv_nsec - 1 : modification.tv_nsec + 1;
    dater(d, avant.st_atim, modification);
    const struct stat apres = etatDe(d);
    exiger(apres.st_ino == avant.st_ino && apres.st_size == avant.st_size, "same inode, same size");
    exiger(apres.st_mtim.tv_sec == avant.st_mtim.tv_sec && apres.st_mtim.tv_nsec != avant.st_mtim.tv_nsec,
           "same second, other nanoseconds");
}

// That byte rewritten in place, then both times put back: only the status
// change time, which no program can set, tells.
void retoucheDatesRemises(const DossierTemporaire& d) {
    const struct stat avant = etatDe(d);
    retoucherSurPlace(d, avant.st_size);
    dater(d, avant.st_atim, avant.st_mtim);
    const struct stat apres = etatDe(d);
    exiger(apres.st_ino == avant.st_ino && apres.st_size == avant.st_size, "same inode, same size");
    exiger(memeInstant(apres.st_mtim, avant.st_mtim), "the modification time put back");
    exiger(!memeInstant(apres.st_ctim, avant.st_ctim), "the status change time moved");
}

// `octets` put in place of part2.don as editors do: a new file renamed over it.
void remplacer(const DossierTemporaire& d, const std::string& octets) {
    ecrireFichier(d / "edite", octets);
    if (rename((d / "edite").c_str(), (d / "part2.don").c_str()) != 0) throw std::runtime_error("rename");
}

// The loader's line on the big register with a block appended.
std::string ligneDuBlocAjoute() {
    const auto lignes = std::count(grosRegistre().begin(), grosRegistre().end(), '\n');
    return "part2.don, ligne " + std::to_string(lignes + 1) + " : texte après le dernier candidat, fichier non réécrit\n";
}

const Intrusion INTRUSIONS[] = {
    {"a block appended by cat >>", [](const DossierTemporaire& d) { ajouterSansVerrou(d, BLOC_AJOUTE); },
     grosRegistre() + BLOC_AJOUTE, Issue::illisible, ligneDuBlocAjoute()},
    {"a blank line appended by cat >>", [](const DossierTemporaire& d) { ajouterSansVerrou(d, "\n"); },
     grosRegistre() + "\n", Issue::relue, ""},
    {"replaced as an editor does by a register without the candidate",
     [](const DossierTemporaire& d) { remplacer(d, AUTRE); }, AUTRE, Issue::neTientPlus,
     attendus::nonEnregistre("le candidat 1 n'est plus au registre")},
    {"replaced as an editor does by the register with a value changed",
     [](const DossierTemporaire& d) { remplacer(d, grosRegistreRetouche()); }, grosRegistreRetouche(), Issue::relue,
     ""},
    // Only the size and the status change time tell this change from none.
    {"a blank line appended, then its modification and access times put back", ajoutDateRemise,
     grosRegistre() + "\n", Issue::relue, ""},
    // Only the nanoseconds of the modification time, and the status change time, tell this one.
    {"a byte rewritten in place at the same length, within the same second", retoucheMemeSeconde,
     grosRegistreRetouche(), Issue::relue, ""},
    // Only the status change time tells this one.
    {"a byte rewritten in place at the same length, both times put back", retoucheDatesRemises,
     grosRegistreRetouche(), Issue::relue, ""},
};

// While the clerk types (after the lookup, at the city prompt), the other
// program changes part2.don. The session's save reads it again: the change
// is made on it and saved as a session alone would make it on that file,
// or, when the file no longer reads or the change no longer applies, the
// session says so, saves nothing and goes on. tpart2 takes the lock after
// its listing: it finds the file changed since its load and leaves it,
// says so and ends with 0.
TEST_F(Concurrence, UnProgrammeQuiIgnoreLeVerrou) {
    const Seul passeSeule = seul(TPART2, "");
    const EnDeuxTemps dialogue = ajoutEnDeuxTemps(nomDe(1), "Paris");
    for (const Intrusion& intrusion : INTRUSIONS) {
        SCOPED_TRACE(intrusion.nom);
        sondage.admis = {intrusion.apres};
        {
            SCOPED_TRACE("while a clerk types");
            ecrireFichier(d / "part2.don", grosRegistre());
            Enfant session = ouvrirSession(d.chemin, Menu::simple);
            taper(session, dialogue.jusquALaPause, dialogue.pause);
            intrusion.faire(d);
            taper(session, dialogue.suite, attendus::MENU);
            terminerSession(session);
            // A change that waited in vain for a file that reads is no success.
            const std::string nonEnregistree =
                "Fin de la session : 1 modification(s) non enregistrée(s), part2.don ne se lit pas fidèlement\n";
            const bool enAttente = intrusion.issue == Issue::illisible;
            EXPECT_EQ(session.statut, enAttente ? 255 : 0);
            EXPECT_EQ(session.luErreurs, "");
            if (enAttente) {
                ASSERT_TRUE(finitPar(session.lu, attendus::MENU + nonEnregistree));
                session.lu.resize(session.lu.size() - nonEnregistree.size());
            }
            if (intrusion.issue == Issue::relue) {
                const Seul attendu = seulSur(Menu::simple, dialogue.entier(), intrusion.apres);
                EXPECT_TRUE(memesOctets(session.lu, avantLeDernierMenu(attendu.sortie, attendus::RELU)));
                EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
            } else {
                EXPECT_TRUE(finitPar(session.lu, attendus::Q_DEPARTEMENT + intrusion.ligne + attendus::MENU))
                    << session.lu.substr(session.lu.size() - std::min<size_t>(session.lu.size(), 300));
                EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), intrusion.apres));
                if (intrusion.issue == Issue::neTientPlus) {  // what a session alone leaves on that file
                    EXPECT_TRUE(
                        memesOctets(intrusion.apres, seulSur(Menu::simple, dialogue.entier(), intrusion.apres).fichier));
                }
            }
            EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
        }
        {
            SCOPED_TRACE("during a tpart2 run, after its load and before its save");
            ecrireFichier(d / "part2.don", grosRegistre());
            Enfant passe = lancerEnFond(TPART2, d.chemin);
            attendreSortiePleine(passe);
            intrusion.faire(d);
            finir({&passe});
            EXPECT_EQ(passe.statut, 0);
            EXPECT_TRUE(memesOctets(passe.lu, passeSeule.sortie + attendus::MODIFIE_PENDANT));
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), intrusion.apres));
        }
    }
}

// The line that tells a clerk the file was read again starts on a line of
// its own, also after a listing that stops inside one (its last candidate
// has no choices: "whybitch").
TEST_F(Concurrence, LigneDuRegistreRelueALaLigne) {
    using namespace dupontZola;
    ecrireFichier(d / "part2.don", fichier::REGISTRE);
    sondage.admis = {fichier::REGISTRE};
    const EnDeuxTemps dialogue = ajoutEnDeuxTemps("Dupont", "Paris");
    Enfant session = ouvrirSession(d.chemin, Menu::simple);
    taper(session, dialogue.jusquALaPause, dialogue.pause);
    // Rewritten in place, the same bytes: only its times tell.
    ecrireFichier(d / "part2.don", fichier::REGISTRE);
    taper(session, dialogue.suite, attendus::MENU);
    terminerSession(session);
    EXPECT_EQ(session.statut, 0);
    const std::string attendu = listing::DUPONT + "3\n" + listing::PARIS + listing::LILLE + listing::LYON +
                                listing::ZOLA + "0\nwhybitch\n" + attendus::RELU + attendus::MENU;
    EXPECT_TRUE(finitPar(session.lu, attendu)) << session.lu.substr(session.lu.size() - std::min<size_t>(session.lu.size(), 300));
}

// A change typed while part2.don did not read waits: once the file reads
// again, the next save makes it with the next change.
TEST_F(Concurrence, UneModificationEnAttenteFaiteALaSuivante) {
    const EnDeuxTemps premier = ajoutEnDeuxTemps(nomDe(1), "Paris");
    const std::string second = ajout(nomDe(2), "Nice");
    sondage.admis = {grosRegistre() + BLOC_AJOUTE};
    Enfant session = ouvrirSession(d.chemin, Menu::simple);
    taper(session, premier.jusquALaPause, premier.pause);
    ajouterSansVerrou(d, BLOC_AJOUTE);  // one block more than the header says: no longer reads
    taper(session, premier.suite, attendus::MENU);
    // Said once for the one change, however often the file is looked at.
    EXPECT_EQ(occurrences(session.lu, ligneDuBlocAjoute()), 1u);
    ecrireFichier(d / "part2.don", grosRegistre());  // mended, by the same program
    taper(session, second, attendus::MENU);
    terminerSession(session);
    EXPECT_EQ(session.statut, 0);
    const Seul lesDeux = seulSur(Menu::simple, premier.entier() + second, grosRegistre());
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), lesDeux.fichier));
    EXPECT_TRUE(finitPar(session.lu, attendus::RELU + attendus::MENU));
}

}  // namespace
