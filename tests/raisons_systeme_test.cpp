// The system's reasons in French: one table for every line of both
// programs, whatever the process's locale, the save's own words kept.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "outils.h"
#include "socle/messages.h"

namespace {

// Each row pairs an errno value with the exact words expected for it. Codes without words of their
// own come back as "erreur système " and the number in decimal, sign included, so -3 gives "erreur
// système -3".
TEST(RaisonsSysteme, EnFrancaisDUneSeuleTable) {
    const struct {
        int erreur;
        const char* texte;
        // Shown only in the trace of a failing row; an empty one leaves the errno value to
        // identify it.
        const char* pourquoi;
    } cas[] = {
        {ENOSPC, "plus de place sur le périphérique", "the save's documented line, the export's too"},
        {EDQUOT, "quota de disque atteint", "the save's documented line"},
        {EFBIG, "limite de taille de fichier atteinte", "the save's documented line"},
        {EIO, "erreur d'entrée-sortie", "a failed save, once the system's English words"},
        {EISDIR, "c'est un dossier", "a directory as standard input"},
        {EPIPE, "tube fermé par son lecteur", "standard output whose reader is gone"},
        {ENOENT, "fichier ou dossier introuvable", "an export into a directory that does not exist"},
        {EACCES, "permission refusée", "EACCES and EPERM say the same to a clerk"},
        {EPERM, "permission refusée", "EACCES and EPERM say the same to a clerk"},
        {EROFS, "système de fichiers en lecture seule", ""},
        {ELOOP, "trop de liens symboliques", ""},
        {EMLINK, "trop de liens physiques", "hard links, not symbolic ones"},
        {ENOTDIR, "un élément du chemin n'est pas un dossier", ""},
        {EMFILE, "trop de fichiers ouverts", "the process's limit and the system's alike"},
        {ENFILE, "trop de fichiers ouverts", "the process's limit and the system's alike"},
        {EEXIST, "le fichier existe déjà", ""},
        {0, "erreur système 0", "no reason at all: its number"},
        {9999, "erreur système 9999", "one the table does not hold: its number, never the English words"},
        {-3, "erreur système -3", "a negative value is a number too"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        // Compares the characters, not the pointers, and lets the loop go on, so one run reports
        // every wrong row.
        EXPECT_STREQ(raisonEnFrancais(c.erreur), c.texte) << c.erreur;
    }
}

// A line of candidatures that once gave the system's English words: a
// journal this user may not read.
TEST(RaisonsSysteme, LeJournalIllisibleEnFrancais) {
    UTILISATEUR_SANS_DROITS(utilisateur);
    const DossierTemporaire d;
    // Other users must be able to enter the directory, since the run may be under `utilisateur`
    // rather than the owner.
    ASSERT_EQ(chmod(d.chemin.c_str(), 0755), 0);
    ecrireFichier(d / "part2.don", "1\n1001\nAbel\nJean\n10\t 10\t 10\t 10\n0\n");
    ecrireFichier(d / "part2.don.journal", "");
    // The register stays readable to everyone, whatever the umask, so the journal is the one file
    // whose mode refuses reading.
    ASSERT_EQ(chmod((d / "part2.don").c_str(), 0644), 0);
    // Done last: the journal has to be written before its mode shuts out reading and writing.
    ASSERT_EQ(chmod((d / "part2.don.journal").c_str(), 0), 0);
    // access() answers for this process's own user, hence the test on `utilisateur` first. Root,
    // for one, reads a file whatever its mode bits, and the refusal expected below would not
    // occur.
    if (utilisateur < 0 && access((d / "part2.don.journal").c_str(), R_OK) == 0)
        GTEST_SKIP() << "this user reads a file of mode 0000";
    const Resultat r = leJournal(d.chemin, {"--journal"}, utilisateur);
    // The words after the colon are the table's text for EACCES.
    EXPECT_EQ(r.sortie, "part2.don.journal ne peut pas être lu : permission refusée\n");
    EXPECT_EQ(r.statut, 255);
}

}  // namespace
