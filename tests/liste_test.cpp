// The register's lists: order, stability, the node returned, the lookups and
// the console listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "outils.h"
#include "part2/part2.h"

namespace {

// The candidate is zeroed first, so its averages are 0, its choice list is null and its first name
// is empty unless a test sets them. The display tests rely on those defaults. snprintf cuts a
// surname too long for the field and still terminates it.
Candidat candidat(const char* nom, int numero = 0) {
    Candidat c{};
    c.numero = numero;
    snprintf(c.nom, sizeof c.nom, "%s", nom);
    return c;
}

// The city is fixed because the list tests compare only the department and valeur1. valeur1 serves
// as a tag that tells apart two choices in the same department.
Choix choix(const char* departement, int valeur1 = 0) {
    Choix c{};
    snprintf(c.ville, sizeof c.ville, "Lyon");
    snprintf(c.departement, sizeof c.departement, "%s", departement);
    c.valeur1 = valeur1;
    return c;
}

// Surname and number of every node, in list order.
std::vector<std::pair<std::string, int>> contenu(ListeCandidat l) {
    // The head pointer is received by value, so advancing it here leaves the caller's list
    // reachable and still to be released.
    std::vector<std::pair<std::string, int>> v;
    for (; l != nullptr; l = l->suiv) v.emplace_back(l->cand.nom, l->cand.numero);
    return v;
}

std::vector<std::pair<std::string, int>> contenu(ListeChoix l) {
    std::vector<std::pair<std::string, int>> v;
    for (; l != nullptr; l = l->suiv) v.emplace_back(l->ch.departement, l->ch.valeur1);
    return v;
}

// Numbers follow arrival from 1, whatever place the node takes: {"Zola", "Dupont"} gives Dupont 2,
// then Zola 1. The caller owns the list and releases it.
ListeCandidat registre(std::initializer_list<const char*> noms) {
    ListeCandidat l = nullptr;
    int numero = 0;
    for (const char* nom : noms) l = Insert(l, candidat(nom, ++numero));
    return l;
}

// Surnames drawn from a small alphabet so that many are equal; the number
// of each records its arrival.
std::vector<Candidat> auHasard(size_t n, unsigned graine) {
    // The sequence of mt19937 is fixed by the standard and the draws use plain remainders, so a
    // seed gives the same names with every library.
    std::mt19937 alea(graine);
    std::vector<Candidat> v;
    const char* lettres = "aZé";
    for (size_t i = 0; i < n; ++i) {
        char nom[5] = {};
        size_t longueur = 1 + alea() % 3;
        std::string s;
        // The double remainder maps 0, 1, 2, 3 to indices 0, 1, 2, 0, so 'a' comes up about half
        // the time. With UTF-8 source, index 2 is the first byte of é, above 0x7f, which tests the
        // unsigned comparison. One to three such bytes give at most 3 + 9 + 27 = 39 surnames,
        // hence many ties in a long list.
        for (size_t k = 0; k < longueur; ++k) s += std::string(1, lettres[alea() % 4 % 3]);
        snprintf(nom, sizeof nom, "%s", s.c_str());
        v.push_back(candidat(nom, static_cast<int>(i)));
    }
    return v;
}

// What a stable sort on unsigned bytes gives.
std::vector<std::pair<std::string, int>> attendu(std::vector<Candidat> v) {
    // strcmp compares bytes as unsigned char even where char is signed, so bytes from 0x80 up come
    // after ASCII. Equal surnames keep their order in v, which is arrival order.
    std::stable_sort(v.begin(), v.end(), [](const Candidat& a, const Candidat& b) {
        return strcmp(a.nom, b.nom) < 0;
    });
    std::vector<std::pair<std::string, int>> r;
    for (const Candidat& c : v) r.emplace_back(c.nom, c.numero);
    return r;
}

TEST(Insertion, DansLaListeVideDonneUnNoeudEnTete) {
    ListeCandidat l = Insert(nullptr, candidat("Dupont"));
    // ASSERT rather than EXPECT: a null result must end the test before the next line dereferences
    // it.
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->suiv, nullptr);
    ListeChoix c = InsertC(nullptr, choix("Chimie"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->suiv, nullptr);
    LibererListeChoix(c);
    LibererListeCandidat(l);
}

TEST(Insertion, OrdreDesOctetsEtArriveeAEgalite) {
    struct Cas {
        // The array behind this list lives as long as cas only because Cas is an aggregate
        // initialised with braces. Given a constructor taking the list, the member would dangle by
        // the time the loop reads it.
        std::initializer_list<const char*> arrivee;
        std::vector<std::pair<std::string, int>> ordre;
    };
    const Cas cas[] = {
        {{"Dupont", "Martin", "Zola", "Martin"}, {{"Dupont", 1}, {"Martin", 2}, {"Martin", 4}, {"Zola", 3}}},
        {{"Zola", "dupont"}, {{"Zola", 1}, {"dupont", 2}}},  // upper case first
        {{"Émile", "Zola", "zola"}, {{"Zola", 2}, {"zola", 3}, {"Émile", 1}}},  // bytes >= 0x80 last
        {{"Martin", "Mart", "Martine"}, {{"Mart", 2}, {"Martin", 1}, {"Martine", 3}}},  // prefix first
    };
    for (const Cas& c : cas) {
        ListeCandidat l = registre(c.arrivee);
        EXPECT_EQ(contenu(l), c.ordre);
        LibererListeCandidat(l);
    }
}

TEST(Insertion, RendLaTeteDuResultat) {
    ListeCandidat l = registre({"Martin"});
    // Keeping the node's address, not its contents, shows whether the very same node is still at
    // the head after an insertion.
    MaillonCandidat* ancienneTete = l;
    l = Insert(l, candidat("Zola"));
    EXPECT_EQ(l, ancienneTete);  // the first node stays first
    l = Insert(l, candidat("Dupont"));
    EXPECT_NE(l, ancienneTete);
    EXPECT_STREQ(l->cand.nom, "Dupont");
    LibererListeCandidat(l);
}

TEST(Insertion, EnTeteIgnoreLOrdre) {
    ListeCandidat l = registre({"Dupont"});
    l = InsertT(l, candidat("Zola", 9));
    EXPECT_EQ(contenu(l), (std::vector<std::pair<std::string, int>>{{"Zola", 9}, {"Dupont", 1}}));
    ListeChoix c = InsertC(nullptr, choix("Chimie", 1));
    c = InsertTC(c, choix("Physique", 2));
    EXPECT_EQ(contenu(c), (std::vector<std::pair<std::string, int>>{{"Physique", 2}, {"Chimie", 1}}));
    LibererListeChoix(c);
    LibererListeCandidat(l);
}

TEST(Insertion, ChoixParDepartementStable) {
    ListeChoix c = nullptr;
    c = InsertC(c, choix("Physique", 1));
    c = InsertC(c, choix("Chimie", 2));
    c = InsertC(c, choix("Physique", 3));
    EXPECT_EQ(contenu(c), (std::vector<std::pair<std::string, int>>{{"Chimie", 2}, {"Physique", 1}, {"Physique", 3}}));
    LibererListeChoix(c);
}

TEST(Insertion, CommeUnTriStable) {
    std::vector<Candidat> v = auHasard(2000, 7);
    ListeCandidat l = nullptr;
    for (const Candidat& c : v) l = Insert(l, c);
    EXPECT_EQ(contenu(l), attendu(v));
    LibererListeCandidat(l);
}

// The sort must give what ordered insertion gives, on any shape of input,
// without losing or inventing a node.
TEST(Tri, StableSurToutesLesFormes) {
    // The seed also picks the shape: 1 and 4 leave the random order, 2 sorts it beforehand, 3
    // reverses it.
    for (unsigned graine = 1; graine <= 4; ++graine) {
        // 0 and 1 are the lists with nothing to sort; 17 and 65537 are one more than a power of
        // two, so they never divide into equal halves.
        for (size_t n : {0u, 1u, 2u, 3u, 17u, 1000u, 65537u}) {
            std::vector<Candidat> v = auHasard(n, graine);
            if (graine == 2) v = [&] {  // already sorted
                auto s = v;
                std::stable_sort(s.begin(), s.end(), [](auto& a, auto& b) { return strcmp(a.nom, b.nom) < 0; });
                return s;
            }();
            // This reverses arrival and does not sort downwards: numbers now run from n - 1 to 0,
            // and among equal surnames the higher number must stay first.
            if (graine == 3) std::reverse(v.begin(), v.end());
            ListeCandidat l = nullptr;
            // Inserting at the head reverses the order, so v is walked backwards to leave the list
            // in the order of v. Insert would hand the sort a list already in order.
            for (auto it = v.rbegin(); it != v.rend(); ++it) l = InsertT(l, *it);  // file order
            l = TrierListeCandidat(l);
            EXPECT_EQ(contenu(l), attendu(v)) << "n=" << n << " graine=" << graine;
            LibererListeCandidat(l);
        }
    }
}

TEST(Tri, ChoixStables) {
    ListeChoix c = nullptr;
    const char* departements[] = {"Physique", "Chimie", "Physique", "Arts", "Chimie", "Économie"};
    // Counting down with head insertion leaves the list in array order, and valeur1 is the array
    // index: Physique 0 must stay ahead of Physique 2.
    for (int i = 5; i >= 0; --i) c = InsertTC(c, choix(departements[i], i));
    c = TrierListeChoix(c);
    EXPECT_EQ(contenu(c), (std::vector<std::pair<std::string, int>>{
                              {"Arts", 3}, {"Chimie", 1}, {"Chimie", 4}, {"Physique", 0}, {"Physique", 2}, {"Économie", 5}}));
    LibererListeChoix(c);
}

TEST(Fusion, LePremierRegistrePasseAvantAEgalite) {
    ListeCandidat a = registre({"Dupont", "Zola"});
    ListeCandidat b = nullptr;
    b = Insert(b, candidat("Dupont", 7));
    b = Insert(b, candidat("Martin", 8));
    // From here on only the merged list is used and released; a and b must not be released as
    // well.
    ListeCandidat l = FusionListeCandidat(a, b);
    EXPECT_EQ(contenu(l), (std::vector<std::pair<std::string, int>>{{"Dupont", 1}, {"Dupont", 7}, {"Martin", 8}, {"Zola", 2}}));
    LibererListeCandidat(l);
}

TEST(Recherche, PremierNoeudQuiCorrespond) {
    ListeCandidat l = registre({"Dupont", "Martin", "Dupont"});  // Dupont 1, Dupont 3, Martin 2
    // Changing the number does not disturb the list, which is ordered by surname. The numbers now
    // read 1, 3, 1, so a lookup by number cannot count on their order.
    l->suiv->suiv->cand.numero = 1;  // Martin now shares number 1 with the first Dupont
    MaillonCandidat* d = recherchenom(l, "Dupont");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, l);
    EXPECT_EQ(recherchenom(l, "dupont"), nullptr);  // case-sensitive
    EXPECT_EQ(recherchenom(l, "Dupon"), nullptr);   // exact
    EXPECT_EQ(recherchenom(nullptr, "Dupont"), nullptr);
    EXPECT_EQ(recherchenum(l, 1), l);  // the first of the two
    EXPECT_EQ(recherchenum(l, 3), l->suiv);
    EXPECT_EQ(recherchenum(l, 99), nullptr);
    EXPECT_EQ(recherchenum(nullptr, 1), nullptr);
    LibererListeCandidat(l);
}

TEST(Suppression, RetireUnChoixOuLaisseLaListe) {
    ListeChoix c = nullptr;
    // Each insertion goes to the head, so C, B, A arrive to form the list A, B, C.
    for (const char* d : {"C", "B", "A"}) c = InsertTC(c, choix(d));
    c = SupprimerChoix(c, c);  // the head
    EXPECT_EQ(contenu(c).front().first, "B");
    c = SupprimerChoix(c, c->suiv);  // the last
    EXPECT_EQ(contenu(c), (std::vector<std::pair<std::string, int>>{{"B", 0}}));
    // The stray node belongs to a list of its own and stays there after the refused removal, which
    // is why both lists are released separately.
    MaillonChoix* etranger = InsertTC(nullptr, choix("X"));
    EXPECT_EQ(SupprimerChoix(c, etranger), c);  // not in the list: nothing changes
    LibererListeChoix(etranger);
    LibererListeChoix(c);
}

TEST(Affichage, RegistreCommeALaConsole) {
    Candidat dupont = candidat("Dupont", 12);
    snprintf(dupont.prenom, sizeof dupont.prenom, "Jean Marc");
    dupont.moyMaths = 12.5f;
    dupont.moyFrancais = 14.0f;
    dupont.moyAnglais = 9.75f;
    dupont.moySpecialite = 15.0f;
    Candidat zola = candidat("Zola", 3);
    snprintf(zola.prenom, sizeof zola.prenom, "Émile");
    // The count is set by hand to agree with the one-node list attached below, since InsertTC sees
    // only the list and not the candidate.
    zola.nbChoix = 1;
    // Rounded to two decimals this is zero, but the sign is kept: the listing expects -0.00.
    zola.moyMaths = -0.001f;
    Choix lyon = choix("Informatique", -4);
    lyon.valeur2 = 7;
    zola.choix = InsertTC(nullptr, lyon);
    // Zola goes in first and Dupont then takes the head, so the listing starts with number 12 and
    // l->cand further down is Dupont.
    ListeCandidat l = Insert(Insert(nullptr, zola), dupont);
    // In the listing, the closing word follows Dupont, who has no choices; after Zola the choice
    // is printed and the word is absent. AffC alone, checked next, prints neither.
    EXPECT_EQ(capturerSortie([&] { AffListeCandidat(l); }),
              "12\nDupont\nJean Marc\n12.50\t14.00\t9.75\t15.00\n0\nwhybitch"
              "3\nZola\nÉmile\n-0.00\t0.00\t0.00\t0.00\n1\nLyon \nInformatique \n-4 \n7 \n");
    EXPECT_EQ(capturerSortie([&] { AffC(l->cand); }), "12\nDupont\nJean Marc\n12.50\t14.00\t9.75\t15.00\n0\n");
    EXPECT_EQ(capturerSortie([&] { AffCh(lyon); }), "Lyon \nInformatique \n-4 \n7 \n");
    EXPECT_EQ(capturerSortie([&] { AffListChoix(nullptr); }), "");
    EXPECT_EQ(capturerSortie([&] { AffListeCandidat(nullptr); }), "");
    LibererListeCandidat(l);
}

TEST(Affichage, GrandRegistreSansPerte) {
    // More than one buffer's worth, in order.
    ListeCandidat l = nullptr;
    std::string attendue;
    // Counting down with head insertion puts 0 first and 9999 last. The expected text is 38,890
    // digits plus 36 other bytes for each of 10,000 candidates, 398,890 bytes in all.
    for (int i = 9999; i >= 0; --i) {
        Candidat c = candidat("Nom", i);
        l = InsertT(l, c);
    }
    for (int i = 0; i < 10000; ++i) attendue += std::to_string(i) + "\nNom\n\n0.00\t0.00\t0.00\t0.00\n0\nwhybitch";
    EXPECT_EQ(capturerSortie([&] { AffListeCandidat(l); }), attendue);
    LibererListeCandidat(l);
}

}  // namespace
