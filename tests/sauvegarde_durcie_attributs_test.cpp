// sauvegarde_durcie_attributs_test.cpp - the extended attributes and the ACL
// of the old file, which must outlive it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "sauvegarde_durcie.h"
#include "textes_menu.h"

namespace {

// The extended attributes of `chemin` but those of the security namespace
// (a label the system gives each file): name and bytes.
std::map<std::string, std::string> attributsDe(const std::string& chemin) {
    std::map<std::string, std::string> a;
    const ssize_t taille = listxattr(chemin.c_str(), nullptr, 0);
    if (taille <= 0) return a;
    std::string noms(static_cast<size_t>(taille), '\0');
    const ssize_t lus = listxattr(chemin.c_str(), noms.data(), noms.size());
    for (size_t i = 0; lus > 0 && i < static_cast<size_t>(lus); i += strlen(noms.c_str() + i) + 1) {
        const std::string nom = noms.c_str() + i;
        if (nom.rfind("security.", 0) == 0) continue;
        const ssize_t n = getxattr(chemin.c_str(), nom.c_str(), nullptr, 0);
        std::string valeur(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        if (n > 0 && getxattr(chemin.c_str(), nom.c_str(), valeur.data(), valeur.size()) != n)
            throw std::runtime_error("getxattr " + nom);
        a[nom] = valeur;
    }
    return a;
}

// An entry of a POSIX access ACL, as the kernel keeps it in the attribute
// system.posix_acl_access (what setfacl writes): tag, permission bits, id.
struct EntreeAcl {
    uint16_t etiquette;
    uint16_t droits;
    uint32_t id;
};
constexpr uint16_t ACL_PROPRIETAIRE = 0x01, ACL_UTILISATEUR = 0x02, ACL_GROUPE_PROPRIETAIRE = 0x04,
                   ACL_MASQUE = 0x10, ACL_AUTRES = 0x20;
constexpr uint32_t SANS_ID = 0xffffffff;

// The attribute's bytes: version 2, then the entries, little-endian.
std::string acl(const std::vector<EntreeAcl>& entrees) {
    std::string s;
    auto mettre = [&s](uint32_t v, int octets) {
        for (int k = 0; k < octets; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
    };
    mettre(2, 4);
    for (const EntreeAcl& e : entrees) {
        mettre(e.etiquette, 2);
        mettre(e.droits, 2);
        mettre(e.id, 4);
    }
    return s;
}

// The user of uid 1 may read and write, but the mask lets the named
// users and the group read only: what `setfacl -n -m u:1:rw,m::r` makes
// of a file of mode 0640. The group bits of the mode are the mask, so a
// save that recomputed the mask would widen them to rw.
const std::string ACL_MASQUE_ETROIT = acl({{ACL_PROPRIETAIRE, 6, SANS_ID},
                                           {ACL_UTILISATEUR, 6, 1},
                                           {ACL_GROUPE_PROPRIETAIRE, 4, SANS_ID},
                                           {ACL_MASQUE, 4, SANS_ID},
                                           {ACL_AUTRES, 0, SANS_ID}});

struct CasAttributs {
    const char* pourquoi;
    mode_t mode;
    std::map<std::string, std::string> attributs;  // set on part2.don before the run
};

TEST(SauvegardeDurcie, AttributsEtendusEtAcl) {
    const CasAttributs table[] = {
        {"a user attribute, a zero byte in its value", 0644, {{"user.part2.origine", std::string("saisie\0web", 10)}}},
        {"a user attribute of 3000 bytes, more than a first guess of its size", 0600,
         {{"user.part2.note", std::string(3000, 'n')}}},
        {"several user attributes", 0640, {{"user.a", "1"}, {"user.b", "2"}, {"user.c", ""}}},
        {"an ACL whose mask is narrower than its named user: the group bits must stay r", 0640,
         {{"system.posix_acl_access", ACL_MASQUE_ETROIT}}},
        {"an ACL and a user attribute together", 0640,
         {{"system.posix_acl_access", ACL_MASQUE_ETROIT}, {"user.part2.origine", "registre"}}},
    };
    const Seul normal = reference(TPART2, echantillon());
    for (const CasAttributs& cas : table) {
        SCOPED_TRACE(cas.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", echantillon());
        ASSERT_EQ(chmod((d / "part2.don").c_str(), cas.mode), 0);
        for (const auto& [nom, valeur] : cas.attributs) {
            if (setxattr((d / "part2.don").c_str(), nom.c_str(), valeur.data(), valeur.size(), 0) != 0) {
                if (errno == ENOTSUP || errno == EOPNOTSUPP)
                    GTEST_SKIP() << "the file system of " << d.chemin << " refuses the attribute " << nom << ": "
                                 << strerror(errno);
                FAIL() << "setxattr " << nom << ": " << strerror(errno);
            }
        }
        struct stat avant {};
        ASSERT_EQ(stat((d / "part2.don").c_str(), &avant), 0);
        ASSERT_EQ(avant.st_mode & 07777, cas.mode) << "the ACL must agree with the mode the case states";
        const auto attributsAvant = attributsDe(d / "part2.don");
        ASSERT_EQ(attributsAvant.size(), cas.attributs.size());

        Lancement l;
        l.programme = TPART2;
        l.dossier = d.chemin;
        l.delaiSecondes = 60;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), normal.fichier));
        struct stat apres {};
        ASSERT_EQ(stat((d / "part2.don").c_str(), &apres), 0);
        EXPECT_NE(apres.st_ino, avant.st_ino) << "the save must write a new file";
        EXPECT_EQ(apres.st_mode & 07777, cas.mode);
        EXPECT_EQ(attributsDe(d / "part2.don"), attributsAvant);
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    }
}

}  // namespace
