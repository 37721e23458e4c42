// journal_ecriture.cpp - the journal written under the register's lock:
// its making with the register's owner, group and mode, the lines of a
// save and their settling.
#include "guichet/journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "part2/fichier.h"
#include "part2/part2.h"
#include "part2/textes.h"
#include "socle/messages.h"
#include "socle/sauvegarde.h"

using namespace textes;

namespace {

// errno of the journal's last failure.
int panneJournal = 0;
// The file the lines of the save under way were made on: a save that fails
// leaves it, or the file another program put there, which the next
// settling must then see as changed.
std::string fichierDesIntentions;

void direPanneJournal(const Registre& r) {
    printf(JOURNAL_NON_ECRIT, cheminJournal(r).c_str(), raisonEnFrancais(panneJournal));
}

// The journal given the register's group and permission bits (and its
// owner, by root) when they differ, by a writer that may (its owner, or
// root): as it was made, and again after a chmod or chgrp of the register,
// so that who may only read the register may only read the journal.
void accorderAuRegistre(int fd, const Registre& r) {
    struct stat journal, registre;
    if (fstat(fd, &journal) != 0 || stat(r.cible.c_str(), &registre) != 0) return;
    const bool racine = geteuid() == 0;
    if (!racine && journal.st_uid != geteuid()) return;
    const mode_t mode = registre.st_mode & 0666;
    if (journal.st_gid != registre.st_gid || (racine && journal.st_uid != registre.st_uid))
        (void)fchown(fd, racine ? registre.st_uid : static_cast<uid_t>(-1), registre.st_gid);
    // After the chown, which may take bits away; the umask took some at its making.
    if ((journal.st_mode & 07777) != mode || journal.st_gid != registre.st_gid) (void)fchmod(fd, mode);
}

// Opens the journal for appending, making it when there is none, with the
// register's owner, group and mode (accorderAuRegistre). -1 when it cannot
// be had.
int ouvrirJournalEnAjout(const Registre& r) {
    const std::string chemin = cheminJournal(r);
    if (chemin.empty()) return -1;
    const int drapeaux = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(chemin.c_str(), drapeaux);
    if (fd < 0 && errno == ENOENT) {
        struct stat registre;
        const mode_t mode = stat(r.cible.c_str(), &registre) == 0 ? (registre.st_mode & 0666) : 0666;
        fd = open(chemin.c_str(), drapeaux | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            // The journal's name on disk with its first line.
            const int dossier = open(r.dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dossier >= 0) {
                (void)fsync(dossier);
                close(dossier);
            }
        }
    }
    if (fd < 0) {
        panneJournal = errno;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        panneJournal = EINVAL;
        return -1;
    }
    accorderAuRegistre(fd, r);
    return fd;
}

// Appends `texte`, after a line end when the journal's last line was cut
// (its bytes then read as a damaged line of their own), and puts it on
// disk when `synchro`.
bool ajouterAuJournal(const Registre& r, const std::string& texte, bool synchro) {
    const int fd = ouvrirJournalEnAjout(r);
    if (fd < 0) return false;
    struct stat st;
    std::string octets;
    char dernier = '\n';
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        const int lecture = open(cheminJournal(r).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (lecture >= 0) {
            if (pread(lecture, &dernier, 1, st.st_size - 1) != 1) dernier = '\n';
            close(lecture);
        }
    }
    if (dernier != '\n') octets += '\n';
    octets += texte;
    size_t ecrit = 0;
    while (ecrit < octets.size()) {
        const ssize_t n = write(fd, octets.data() + ecrit, octets.size() - ecrit);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        ecrit += static_cast<size_t>(n);
    }
    bool ok = ecrit == octets.size() && (!synchro || fdatasync(fd) == 0);
    if (!ok) panneJournal = errno != 0 ? errno : EIO;
    return close(fd) == 0 && ok;
}

LigneJournal ligneDuPoste(SorteLigne sorte) {
    LigneJournal l;
    l.date = dateMaintenant();
    l.utilisateur = utilisateurReel();
    l.sorte = sorte;
    return l;
}

SorteLigne sorteDe(SorteChangement s) {
    switch (s) {
    case SorteChangement::ajoutChoix: return SorteLigne::ajout;
    case SorteChangement::remplacementChoix: return SorteLigne::remplacement;
    case SorteChangement::suppressionChoix: return SorteLigne::suppression;
    case SorteChangement::creationCandidat: return SorteLigne::creation;
    case SorteChangement::retraitCandidat: return SorteLigne::retrait;
    case SorteChangement::correctionCandidat: return SorteLigne::correction;
    case SorteChangement::aucun: break;
    }
    return SorteLigne::inconnue;
}

// Whether part2.don, read again now, holds what the unsettled lines
// `lignes` (newest first) left each candidate they touched as.
bool dansLeFichier(const Registre& r, const std::vector<LigneJournal>& lignes) {
    Nom nom;
    Identite identite;
    FILE* f = nullptr;
    mode_t type = 0;
    ListeCandidat l = nullptr;
    if (ouvrirEnLecture(r.cible.c_str(), nom, identite, f, type) == Lecture::ouvert) {
        int n = 0;
        ErreurChargement erreur;
        l = chargerRegistre(f, n, &erreur, nullptr);
        if (erreur.presente) {
            LibererListeCandidat(l);
            return false;
        }
    }
    std::vector<long> vus;
    bool tous = true;
    for (const LigneJournal& ligne : lignes) {  // the newest line of each candidate says what it is now
        bool deja = false;
        for (long v : vus) deja = deja || v == ligne.candidat;
        if (deja) continue;
        vus.push_back(ligne.candidat);
        tous = tous && memePhoto(photoDuCandidat(l, static_cast<int>(ligne.candidat)), ligne.apres);
    }
    LibererListeCandidat(l);
    return tous;
}

}  // namespace

bool memePhoto(const Photo& a, const Photo& b) {
    if (a.present != b.present) return false;
    if (!a.present) return true;
    Candidat fa = a.fiche, fb = b.fiche;
    fb.numero = fa.numero;
    if (!memeFiche(fa, fb) || a.choix.size() != b.choix.size()) return false;
    // In any order: a register read again holds its choices in department
    // order, the session that added one where its menu put it.
    std::vector<bool> pris(b.choix.size(), false);
    for (const Choix& c : a.choix) {
        size_t j = 0;
        while (j < b.choix.size() && (pris[j] || !memeChoix(c, b.choix[j]))) ++j;
        if (j == b.choix.size()) return false;
        pris[j] = true;
    }
    return true;
}

bool exterieurDuCandidat(const LigneJournal& l) {
    return l.sorte == SorteLigne::exterieur && (l.avant.present || l.apres.present);
}

namespace {

// The lines `exterieur` from `base` on, numbered from `prochain`: one a
// candidate of `ecarts`, or one that says none changed; appended in parts
// of a few megabytes (millions of candidates may have changed), then put
// on disk.
bool ecrireEcartsRelus(const Registre& r, const LigneJournal& base, const std::vector<EcartRelu>& ecarts,
                       long& prochain) {
    std::string texte;
    for (const EcartRelu& e : ecarts) {
        LigneJournal l = base;
        l.numero = prochain++;
        l.candidat = e.numero;
        l.avant = photoDuMaillon(e.avant);
        l.apres = photoDuMaillon(e.apres);
        texte += formerLigneJournal(l);
        if (texte.size() >= (4u << 20)) {
            if (!ajouterAuJournal(r, texte, false)) return false;
            texte.clear();
        }
    }
    if (ecarts.empty()) {
        LigneJournal l = base;
        l.numero = prochain++;
        l.candidat = EXTERIEUR_SANS_CHANGEMENT;
        texte = formerLigneJournal(l);
    }
    return ajouterAuJournal(r, texte, true);
}

// reglerJournal, with what a session that read part2.don again knows of
// another program's change (`relu`, null for a save's settling).
bool reglerJournalApres(const Registre& r, long& prochain, const Relecture* relu) {
    // The unsettled lines (newest first) and the last settling line before them.
    std::vector<LigneJournal> enSuspens;
    LigneJournal reglement;
    bool reglementVu = false;
    prochain = 0;
    const bool lu = lireAReboursJournal(cheminJournal(r), [&](const LueDuJournal& l) {
        if (l.abimee) return true;
        if (prochain == 0) prochain = l.ligne.numero + 1;
        if (l.ligne.sorte == SorteLigne::confirme || l.ligne.sorte == SorteLigne::sansSuite ||
            l.ligne.sorte == SorteLigne::exterieur) {
            reglement = l.ligne;
            reglementVu = true;
            return false;
        }
        LigneJournal entiere;
        if (lireLigneJournal(*l.texte, entiere)) enSuspens.push_back(entiere);
        return true;
    });
    if (!lu) {
        panneJournal = errno != 0 ? errno : EIO;
        return false;
    }
    if (prochain == 0) prochain = 1;
    const std::string maintenant = identiteDe(r.cible);
    LigneJournal ligne;
    if (!enSuspens.empty()) {
        const bool fait = maintenant != enSuspens.front().fichier && dansLeFichier(r, enSuspens);
        ligne = ligneDuPoste(fait ? SorteLigne::confirme : SorteLigne::sansSuite);
        ligne.reference = enSuspens.back().numero;
        ligne.candidat = enSuspens.front().numero;
    } else if (reglementVu && reglement.fichier != maintenant) {
        ligne = ligneDuPoste(SorteLigne::exterieur);
        ligne.reference = reglement.numero;  // the last line before the change
        ligne.candidat = EXTERIEUR_INCONNU;
        ligne.fichier = maintenant;
        // The session held the file the journal last named, and read the one there now: it knows what changed.
        if (relu != nullptr && relu->comparable && reglement.fichier == relu->identiteTenue &&
            maintenant == relu->identiteLue)
            return ecrireEcartsRelus(r, ligne, ecartsRelus(relu->tenue, relu->lue), prochain);
    } else {
        return true;
    }
    ligne.numero = prochain++;
    ligne.fichier = maintenant;
    return ajouterAuJournal(r, formerLigneJournal(ligne), true);
}

}  // namespace

bool reglerJournal(const Registre& r, long& prochain) { return reglerJournalApres(r, prochain, nullptr); }

void journaliserRelecture(const Registre& r, const Relecture& relu) {
    long prochain = 0;
    // A save's reread, under its lock: a journal that cannot be written is
    // said by the save's own settling, which then gives the save up.
    if (r.verrou >= 0) {
        (void)reglerJournalApres(r, prochain, &relu);
        return;
    }
    // Who may not write the register or its journal touches neither, nor the lock (said at the session's start).
    Registre ici = r;
    if (obstacleASauvegarder(ici) != nullptr || obstacleDuJournal(ici) != nullptr) return;
    if (attendreRegistre(ici, {.limiteMs = 0}) != Prise::tenu) return;
    const bool ecrit = reglerJournalApres(ici, prochain, &relu);
    rendreRegistre(ici);
    if (!ecrit) printf(JOURNAL_RELU_NON_ECRIT, cheminJournal(ici).c_str(), raisonEnFrancais(panneJournal));
}

bool ecrireIntentions(const Registre& r, const std::vector<Trace>& traces, long premier) {
    std::string texte;
    const std::string fichier = identiteDe(r.cible);
    fichierDesIntentions = fichier;
    long numero = premier;
    for (const Trace& t : traces) {
        LigneJournal l = ligneDuPoste(sorteDe(t.changement.sorte));
        l.numero = numero++;
        l.reference = t.changement.annule;
        l.candidat = t.changement.candidat.numero;
        l.avant = t.avant;
        l.apres = t.apres;
        l.fichier = fichier;
        texte += formerLigneJournal(l);
    }
    return ajouterAuJournal(r, texte, true);
}

void conclureIntentions(const Registre& r, long premier, long dernier, bool enregistre) {
    LigneJournal l = ligneDuPoste(enregistre ? SorteLigne::confirme : SorteLigne::sansSuite);
    l.numero = dernier + 1;
    l.reference = premier;
    l.candidat = dernier;
    l.fichier = enregistre ? identiteDe(r.cible) : fichierDesIntentions;
    // Not put on disk: lost with a power cut, the next session settles the lines again.
    (void)ajouterAuJournal(r, formerLigneJournal(l), false);
}

const char* obstacleDuJournal(const Registre& r) {
    const std::string chemin = cheminJournal(r);
    struct stat st;
    if (chemin.empty() || lstat(chemin.c_str(), &st) != 0) return nullptr;
    if (!S_ISREG(st.st_mode) || faccessat(AT_FDCWD, chemin.c_str(), W_OK, AT_EACCESS) != 0)
        return JOURNAL_FERME;
    return nullptr;
}

bool journaliserAvantSauvegarde(const Registre& r, const std::vector<Trace>& traces, size_t k, long& premier,
                                bool& ligneOuverte) {
    if (k > traces.size()) k = traces.size();
    const std::vector<Trace> lignes(traces.end() - static_cast<long>(k), traces.end());
    if (reglerJournal(r, premier) && ecrireIntentions(r, lignes, premier)) return true;
    if (ligneOuverte) putchar('\n');
    ligneOuverte = false;
    direPanneJournal(r);
    return false;
}
