// A change of the register as a value: applied to the register it was seen
// on, or to another one, as a register read anew from part2.don after
// another program changed it; and the dialogues, which return a change and
// leave the register alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outils.h"
#include "part2/changement.h"
#include "socle/lecteur.h"
#include "part2/menu.h"
#include "part2/part2.h"
#include "registres.h"

namespace {

// ---------------------------------------------------------------- registers

const Choix LILLE = choix("Lille", "Chimie", 0, 0);
// The four departments differ on purpose of telling: decrire shows a choice by its department
// alone, so "Chimie" in an expected text can only be LILLE and "Informatique" only LYON.
const Choix LYON = choix("Lyon", "Informatique", 3, 4);
const Choix PARIS = choix("Paris", "Droit", 0, 0);
const Choix NICE = choix("Nice", "Lettres", 1, 2);

// The count of choices written in the file says the length of the list
// unless given.
constexpr int LONGUEUR = -1000;

// A candidate in plain values, from which both the registers and the changes are built. Only the
// number, the names, the maths average and the choices vary from one to another; fiche fills in
// the other three averages.
struct Inscrit {
    int numero;
    const char* nom;
    const char* prenom;
    float maths;
    std::vector<Choix> choix;
    // Left out, the count written is the length of `choix`. Given, it goes into the record as it
    // is, even when it contradicts the list: -3 with no choices, or 7 with one.
    int nbChoix = LONGUEUR;
};

// The record alone: the choices of `i` are not carried over, and registre adds them afterwards.
// With three averages fixed, two records of the same Inscrit are equal unless the number, a name
// or the maths average was altered.
Candidat fiche(const Inscrit& i) { return candidat(i.numero, i.nom, i.prenom, i.maths, 11.5f, 13, 16.75f); }

// The register of `inscrits`, given in surname order, each list in the order given.
ListeCandidat registre(const std::vector<Inscrit>& inscrits) {
    // The empty register is the null pointer, which is also what an empty `inscrits` returns.
    ListeCandidat l = nullptr;
    for (const Inscrit& i : inscrits) {
        Candidat c = fiche(i);
        // Each insertion goes to the head of the list, so the choices are taken from the last to
        // the first: for {LILLE, LYON}, Lyon goes in, then Lille before it. The test comes before
        // the decrement, so an empty vector never enters the body although `k` is unsigned.
        for (size_t k = i.choix.size(); k-- > 0;) c.choix = InsertTC(c.choix, i.choix[k]);
        // For JEAN the sentinel gives 2, the size of his list; an explicit -3 is kept, which lets
        // a case start from a count that the list does not bear out.
        c.nbChoix = i.nbChoix == LONGUEUR ? static_cast<int>(i.choix.size()) : i.nbChoix;
        // The head may change with each insertion, so the result must be taken back. Namesakes
        // stay in the order given: Jean Marc (1007) before Anne (1010).
        l = Insert(l, c);
    }
    return l;
}

// Number, surname, count of choices and the departments of the list, for
// each candidate in list order: "1007 Dupont 2[Chimie Informatique]".
std::string decrire(ListeCandidat l) {
    std::string s;
    for (; l != nullptr; l = l->suiv) {
        if (!s.empty()) s += "; ";
        // The count shown is the one stored in the record, not the number of choices walked below.
        // A change that updates the list and forgets the count thus shows, for instance as
        // "2[Chimie]".
        s += std::to_string(l->cand.numero) + " " + l->cand.nom + " " + std::to_string(l->cand.nbChoix) + "[";
        for (ListeChoix m = l->cand.choix; m != nullptr; m = m->suiv)
            s += std::string(m == l->cand.choix ? "" : " ") + m->ch.departement;
        s += "]";
    }
    return s;
}

int longueur(ListeCandidat l) {
    int n = 0;
    for (; l != nullptr; l = l->suiv) ++n;
    return n;
}

// Compares bytes, as strcmp does, and accepts equal neighbours, since namesakes are allowed. A
// register of no candidate or of one is in order.
bool enOrdreDeNoms(ListeCandidat l) {
    for (; l != nullptr && l->suiv != nullptr; l = l->suiv)
        if (strcmp(l->cand.nom, l->suiv->cand.nom) > 0) return false;
    return true;
}

// The register the changes are seen on: Dupont Jean Marc (1007) and his
// namesake Dupont Anne (1010), then Zola (1042) with no choice.
const Inscrit JEAN{1007, "Dupont", "Jean Marc", 15.25f, {LILLE, LYON}};
// Shares her surname with JEAN, so that a change aimed by surname alone would reach the wrong
// record.
const Inscrit ANNE{1010, "Dupont", "Anne", 9.5f, {PARIS}};
const Inscrit ZOLA{1042, "Zola", "Émile", 12.5f, {}};
// Holds copies of the three above, so it must be defined after them: objects of one source file
// are initialised in the order they are written. The same holds for the tables below, which copy
// VU.
const std::vector<Inscrit> VU{JEAN, ANNE, ZOLA};

// The same people after another program went by.
Inscrit renumerote(Inscrit i, int numero) {
    // `i` is a copy: the shared constant keeps its number for the other cases.
    i.numero = numero;
    return i;
}
// Makes a record that differs from the one seen by one average only, under the same number and
// names.
Inscrit avecMaths(Inscrit i, float maths) {
    i.maths = maths;
    return i;
}
// The record stays equal to the one seen and only the list differs. The count left at LONGUEUR
// follows the new list, so JEAN given {LILLE} is written with 1.
Inscrit avecChoix(Inscrit i, std::vector<Choix> choix) {
    i.choix = std::move(choix);
    return i;
}

// ---------------------------------------------------------------- changes

Candidat vu(const Inscrit& i) { return fiche(i); }

Changement ajout(const Inscrit& i, const Choix& nouveau) {
    return {.sorte = SorteChangement::ajoutChoix, .candidat = vu(i), .nouveau = nouveau};
}
Changement remplacement(const Inscrit& i, const Choix& ancien, int rang, const Choix& nouveau) {
    return {.sorte = SorteChangement::remplacementChoix, .candidat = vu(i), .ancien = ancien, .rang = rang,
            .nouveau = nouveau};
}
// As the clerk's screens make them: the choice placed in department order.
Changement enOrdre(Changement c) {
    c.enOrdre = true;
    return c;
}
Changement suppression(const Inscrit& i, const Choix& ancien, int rang) {
    return {.sorte = SorteChangement::suppressionChoix, .candidat = vu(i), .ancien = ancien, .rang = rang};
}
Changement creation(const Inscrit& i, const Choix& premier) {
    return {.sorte = SorteChangement::creationCandidat, .candidat = fiche(i), .nouveau = premier, .avecChoix = true};
}
// As the clerk's screens may make it: a new candidate without a choice.
Changement inscription(const Inscrit& i) { return {.sorte = SorteChangement::creationCandidat, .candidat = fiche(i)}; }
Changement correction(const Inscrit& i, const Inscrit& corrige) {
    return {.sorte = SorteChangement::correctionCandidat, .candidat = vu(i), .corrige = fiche(corrige)};
}
// The removal of a candidate seen with the choices of `i`, as the screens
// confirm it with their count; `retrait`, seen without any, as the
// application menu asks it once the last one is deleted.
Changement radiation(const Inscrit& i) {
    Changement c{.sorte = SorteChangement::retraitCandidat, .candidat = vu(i)};
    c.candidat.nbChoix = static_cast<int>(i.choix.size());
    return c;
}
Changement retrait(const Inscrit& i) { return {.sorte = SorteChangement::retraitCandidat, .candidat = vu(i)}; }

struct CasChangement {
    const char* pourquoi;
    std::vector<Inscrit> registre;  // what the change is applied to
    Changement changement;
    Refus refus;        // Refus::aucun: it applies
    std::string apres;  // decrire() of the register afterwards
};

// What decrire gives for VU untouched. It must stand before CAS, whose entries copy it or append
// it to another text while they are initialised.
const std::string TEL_QUEL = "1007 Dupont 2[Chimie Informatique]; 1010 Dupont 1[Droit]; 1042 Zola 0[]";

const CasChangement CAS[] = {
    // Each kind, on the register it was seen on.
    {"a choice added goes first", VU, ajout(JEAN, NICE), Refus::aucun,
     "1007 Dupont 3[Lettres Chimie Informatique]; 1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"a choice added to a candidate without any", VU, ajout(ZOLA, NICE), Refus::aucun,
     "1007 Dupont 2[Chimie Informatique]; 1010 Dupont 1[Droit]; 1042 Zola 1[Lettres]"},
    {"a choice replaced keeps its place", VU, remplacement(JEAN, LYON, 1, NICE), Refus::aucun,
     "1007 Dupont 2[Chimie Lettres]; 1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    // The screens keep each list in department order, as a load leaves it.
    {"in order: a choice added goes among the others by department", VU, enOrdre(ajout(JEAN, PARIS)), Refus::aucun,
     "1007 Dupont 3[Chimie Droit Informatique]; 1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"in order: a choice added after every department", VU, enOrdre(ajout(JEAN, NICE)), Refus::aucun,
     "1007 Dupont 3[Chimie Informatique Lettres]; 1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"in order: the department of the first choice changed moves it", VU,
     enOrdre(remplacement(JEAN, LILLE, 0, choix("Lille", "Zoologie", 0, 0))), Refus::aucun,
     "1007 Dupont 2[Informatique Zoologie]; 1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"in order: a choice replaced within its place stays there", VU, enOrdre(remplacement(JEAN, LYON, 1, NICE)), Refus::aucun,
     "1007 Dupont 2[Chimie Lettres]; 1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"a choice deleted", VU, suppression(JEAN, LILLE, 0), Refus::aucun,
     "1007 Dupont 1[Informatique]; 1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"the last choice deleted leaves the candidate with none", VU, suppression(ANNE, PARIS, 0), Refus::aucun,
     "1007 Dupont 2[Chimie Informatique]; 1010 Dupont 0[]; 1042 Zola 0[]"},
    {"a candidate created goes after those of its surname", VU, creation({1500, "Dupont", "Luc", 10, {}}, NICE),
     Refus::aucun, "1007 Dupont 2[Chimie Informatique]; 1010 Dupont 1[Droit]; 1500 Dupont 1[Lettres]; 1042 Zola 0[]"},
    {"a candidate created first in surname order", VU, creation({3, "Albert", "Luc", 10, {}}, NICE), Refus::aucun,
     "3 Albert 1[Lettres]; " + TEL_QUEL},
    {"a candidate created in an empty register", {}, creation({3, "Albert", "Luc", 10, {}}, NICE), Refus::aucun,
     "3 Albert 1[Lettres]"},
    {"a candidate removed", VU, retrait(ZOLA), Refus::aucun, "1007 Dupont 2[Chimie Informatique]; 1010 Dupont 1[Droit]"},
    {"the head of the register removed, its namesake kept", {avecChoix(JEAN, {}), ANNE, ZOLA}, retrait(JEAN), Refus::aucun,
     "1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"nothing", VU, Changement{}, Refus::rien, TEL_QUEL},

    // The count follows the list, whatever the file said.
    {"an addition recounts a count the file had wrong", {ZOLA, {2000, "Zz", "Y", 1, {}, -3}},
     ajout({2000, "Zz", "Y", 1, {}}, NICE), Refus::aucun, "1042 Zola 0[]; 2000 Zz 1[Lettres]"},
    {"a replacement too", {{2000, "Zz", "Y", 1, {LILLE}, 7}}, remplacement({2000, "Zz", "Y", 1, {}}, LILLE, 0, NICE),
     Refus::aucun, "2000 Zz 1[Lettres]"},

    // Namesakes and shared numbers: the record tells which.
    {"namesakes: the one seen is aimed at", VU, ajout(ANNE, NICE), Refus::aucun,
     "1007 Dupont 2[Chimie Informatique]; 1010 Dupont 2[Lettres Droit]; 1042 Zola 0[]"},
    {"a number shared by two candidates of a file: the record tells which",
     {JEAN, renumerote(ZOLA, 1007)}, ajout(renumerote(ZOLA, 1007), NICE), Refus::aucun,
     "1007 Dupont 2[Chimie Informatique]; 1007 Zola 1[Lettres]"},
    {"the averages as the file writes them: a typed 12.344 is the 12.34 read back",
     {avecMaths(ZOLA, 12.34f)}, ajout(avecMaths(ZOLA, 12.344f), NICE), Refus::aucun, "1042 Zola 1[Lettres]"},

    // On a register another program changed.
    {"applied there too when the candidate is still there", {ANNE, ZOLA}, ajout(ZOLA, NICE), Refus::aucun,
     "1010 Dupont 1[Droit]; 1042 Zola 1[Lettres]"},
    {"the choice found again when others were put before it", {avecChoix(JEAN, {PARIS, NICE, LILLE, LYON})},
     suppression(JEAN, LILLE, 0), Refus::aucun, "1007 Dupont 3[Droit Lettres Informatique]"},
    {"of two equal choices, the one at its rank", {avecChoix(JEAN, {LILLE, NICE, LILLE})},
     remplacement(JEAN, LILLE, 2, PARIS), Refus::aucun, "1007 Dupont 3[Chimie Lettres Droit]"},

    // The register's rules, checked on every application, the first one
    // and each one made again on a register read anew.
    {"a course once: the same course again refused, case and accents aside", VU,
     ajout(JEAN, choix("LYON", "informatique", 9, 9)), Refus::formationEnDouble, TEL_QUEL},
    {"a course once: placed in order too", VU, enOrdre(ajout(JEAN, choix("Lille", "Chimie", 5, 5))),
     Refus::formationEnDouble, TEL_QUEL},
    {"a course once: a replacement may not take another choice's course", VU,
     remplacement(JEAN, LILLE, 0, choix("Lyon", "Informatique", 0, 0)), Refus::formationEnDouble, TEL_QUEL},
    {"a replacement that keeps its own course, only the values changed, is no second choice of it", VU,
     remplacement(JEAN, LYON, 1, choix("Lyon", "Informatique", 7, 8)), Refus::aucun, TEL_QUEL},
    {"the same in order", VU, enOrdre(remplacement(JEAN, LILLE, 0, choix("Lille", "Chimie", 7, 8))), Refus::aucun,
     TEL_QUEL},
    {"a file that holds a course twice: a replacement may not keep it twice",
     {avecChoix(JEAN, {LILLE, choix("lille", "chimie", 1, 1)})},
     remplacement(JEAN, choix("lille", "chimie", 1, 1), 1, choix("lille", "chimie", 2, 2)), Refus::formationEnDouble,
     "1007 Dupont 2[Chimie chimie]"},
    {"a removal seen with choices takes those given since", {avecChoix(JEAN, {LILLE, LYON, NICE})}, radiation(JEAN),
     Refus::aucun, ""},
    {"a removal seen without choices leaves a candidate given one since", {avecChoix(ZOLA, {NICE})}, radiation(ZOLA),
     Refus::candidatAvecChoix, "1042 Zola 1[Lettres]"},

    // Not applied, the register left as it is.
    {"addition: candidate removed", {ANNE, ZOLA}, ajout(JEAN, NICE), Refus::candidatAbsent, "1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"replacement: candidate removed", {ANNE, ZOLA}, remplacement(JEAN, LYON, 1, NICE), Refus::candidatAbsent,
     "1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"deletion: candidate removed", {ANNE, ZOLA}, suppression(JEAN, LILLE, 0), Refus::candidatAbsent,
     "1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"removal: candidate already removed", {ANNE, ZOLA}, retrait(JEAN), Refus::candidatAbsent,
     "1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"removal: the candidate, seen without choices, was given some since", VU, retrait(JEAN), Refus::candidatAvecChoix, TEL_QUEL},
    {"addition: number changed", {renumerote(JEAN, 2007), ANNE}, ajout(JEAN, NICE), Refus::candidatAbsent,
     "2007 Dupont 2[Chimie Informatique]; 1010 Dupont 1[Droit]"},
    {"removal: number changed", {renumerote(JEAN, 2007)}, retrait(JEAN), Refus::candidatAbsent,
     "2007 Dupont 2[Chimie Informatique]"},
    {"the number now another candidate's", {renumerote(ANNE, 1007)}, ajout(JEAN, NICE), Refus::candidatAbsent,
     "1007 Dupont 1[Droit]"},
    {"the record changed under the same number", {avecMaths(JEAN, 15.5f)}, suppression(JEAN, LILLE, 0), Refus::candidatAbsent,
     "1007 Dupont 2[Chimie Informatique]"},
    {"replacement: choice gone", {avecChoix(JEAN, {LILLE})}, remplacement(JEAN, LYON, 1, NICE), Refus::choixAbsent,
     "1007 Dupont 1[Chimie]"},
    {"deletion: choice gone", {avecChoix(JEAN, {LYON})}, suppression(JEAN, LILLE, 0), Refus::choixAbsent,
     "1007 Dupont 1[Informatique]"},
    {"deletion: choice changed", {avecChoix(JEAN, {choix("Lille", "Chimie", 0, 1), LYON})},
     suppression(JEAN, LILLE, 0), Refus::choixAbsent, "1007 Dupont 2[Chimie Informatique]"},
    {"deletion: no choice left", {avecChoix(JEAN, {})}, suppression(JEAN, LILLE, 0), Refus::choixAbsent, "1007 Dupont 0[]"},
    {"creation: number taken", VU, creation({1042, "Martin", "Luc", 10, {}}, NICE), Refus::numeroPris, TEL_QUEL},
    {"creation: number taken by a namesake", VU, creation({1010, "Dupont", "Luc", 10, {}}, NICE), Refus::numeroPris, TEL_QUEL},

    // The clerk's screens.
    {"a candidate registered without choices", VU, inscription({1500, "Martin", "Luc", 10, {}}), Refus::aucun,
     "1007 Dupont 2[Chimie Informatique]; 1010 Dupont 1[Droit]; 1500 Martin 0[]; 1042 Zola 0[]"},
    {"registration: number taken", VU, inscription({1042, "Martin", "Luc", 10, {}}), Refus::numeroPris, TEL_QUEL},
    {"a correction keeps the number and the choices", VU, correction(ANNE, {0, "Dupond", "Anne", 9.5f, {}}), Refus::aucun,
     "1010 Dupond 1[Droit]; 1007 Dupont 2[Chimie Informatique]; 1042 Zola 0[]"},
    {"a corrected surname moves the candidate in surname order", VU,
     correction(JEAN, {0, "Zz", "Jean", 15.25f, {}}), Refus::aucun,
     "1010 Dupont 1[Droit]; 1042 Zola 0[]; 1007 Zz 2[Chimie Informatique]"},
    {"correction: candidate removed", {ANNE, ZOLA}, correction(JEAN, {0, "Zz", "Jean", 1, {}}), Refus::candidatAbsent,
     "1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"a candidate removed with its choices", VU, radiation(JEAN), Refus::aucun, "1010 Dupont 1[Droit]; 1042 Zola 0[]"},
    {"a candidate without choices removed the same way", VU, radiation(ZOLA), Refus::aucun,
     "1007 Dupont 2[Chimie Informatique]; 1010 Dupont 1[Droit]"},
    {"removal with choices: the record changed", {avecMaths(JEAN, 15.5f)}, radiation(JEAN), Refus::candidatAbsent,
     "1007 Dupont 2[Chimie Informatique]"},
};

TEST(Changement, appliquerChangement) {
    for (const CasChangement& cas : CAS) {
        SCOPED_TRACE(cas.pourquoi);
        ListeCandidat l = registre(cas.registre);
        const int avant = longueur(l);
        EXPECT_EQ(examinerChangement(l, cas.changement), cas.refus);
        const Application a = appliquerChangement(l, cas.changement);
        EXPECT_EQ(a.refus, cas.refus);
        // The count a session writes as the header moves as the list did.
        EXPECT_EQ(a.ecart, longueur(l) - avant);
        EXPECT_EQ(decrire(l), cas.apres);
        EXPECT_TRUE(enOrdreDeNoms(l));
        LibererListeCandidat(l);
    }
}

// Two records are the same only when every field the file keeps is: a
// correction of one field alone is a change, and a change aimed at a
// record that another program changed in one field no longer finds it.
TEST(Changement, memeFicheRegardeChaqueChamp) {
    struct Champ {
        const char* pourquoi;
        void (*changer)(Candidat&);
    };
    const Champ CHAMPS[] = {
        {"the number", [](Candidat& c) { c.numero = 1008; }},
        {"the surname", [](Candidat& c) { strcpy(c.nom, "Dupond"); }},
        {"the first name", [](Candidat& c) { strcpy(c.prenom, "Jean"); }},
        {"the maths average", [](Candidat& c) { c.moyMaths = 15.5f; }},
        {"the French average", [](Candidat& c) { c.moyFrancais = 11.51f; }},
        {"the English average", [](Candidat& c) { c.moyAnglais = 12.99f; }},
        {"the speciality average", [](Candidat& c) { c.moySpecialite = 16.76f; }},
    };
    const Candidat a = fiche(JEAN);
    EXPECT_TRUE(memeFiche(a, a));
    for (const Champ& champ : CHAMPS) {
        SCOPED_TRACE(champ.pourquoi);
        Candidat b = a;
        champ.changer(b);
        EXPECT_FALSE(memeFiche(a, b));
        EXPECT_FALSE(memeFiche(b, a));
    }
    Candidat compte = a;
    compte.nbChoix = 5;  // the count of choices seen is not the record
    EXPECT_TRUE(memeFiche(a, compte));
}

// Each refusal said with what the clerk needs to know: who, which choice,
// which course, which number and whose it is now.
TEST(Changement, decrireRefus) {
    struct Cas {
        const char* pourquoi;
        Changement changement;
        std::string ligne;
    };
    const Cas CAS_REFUS[] = {
        {"a candidate gone", ajout(renumerote(JEAN, 77), NICE), "le candidat 77 n'est plus au registre"},
        {"a choice gone", suppression(JEAN, NICE, 0), "le choix Nice, Lettres du candidat 1007 n'est plus au registre"},
        {"a number taken", inscription({1042, "Martin", "Luc", 10, {}}), "le numéro 1042 est maintenant celui de Zola Émile"},
        {"a course twice, named as the register holds it", ajout(JEAN, choix("lyon", "INFORMATIQUE", 0, 0)),
         "le candidat 1007 a déjà un choix Lyon, Informatique"},
        {"choices given since to one seen without", retrait(JEAN), "le candidat 1007 a de nouveau des choix"},
    };
    ListeCandidat l = registre(VU);
    for (const Cas& cas : CAS_REFUS) {
        SCOPED_TRACE(cas.pourquoi);
        const Application a = appliquerChangement(l, cas.changement);
        ASSERT_FALSE(a);
        char texte[TAILLE_REFUS];
        decrireRefus(l, cas.changement, a.refus, texte);
        EXPECT_EQ(std::string(texte), cas.ligne);
    }
    LibererListeCandidat(l);
}

// A register read back from its file holds its averages rounded to two
// decimals: a candidate typed in the session is still found there.
TEST(Changement, surUnRegistreRelu) {
    const Inscrit tape{1042, "Zola", "Émile", 12.345678f, {LILLE}};
    int n = 0;
    ListeCandidat relu = Chargementlistecandidat(
        fluxSur("1\n1042\nZola\nÉmile\n12.35\t 11.50\t 13.00\t 16.75\n1\nLille\nChimie\n0\n0\n"), nullptr, n);
    ASSERT_NE(relu, nullptr);
    ASSERT_NE(relu->cand.moyMaths, tape.maths);
    EXPECT_TRUE(static_cast<bool>(appliquerChangement(relu, suppression(tape, LILLE, 0))));
    EXPECT_EQ(decrire(relu), "1042 Zola 0[]");
    LibererListeCandidat(relu);
}

// ---------------------------------------------------------------- dialogues

struct CasDialogue {
    const char* pourquoi;
    std::string entree;
    SorteChangement sorte;
    // The 0 is what a change of kind `aucun` leaves in its candidate, so the test can compare the
    // number in every case without a branch.
    int numero;  // of the candidate aimed at; 0 for no change
};

// The answers follow the prompts one by one. In the first case Dupont names two candidates, so a
// number is asked for and 1010 picks Anne. In the creation, the 4 after the averages answers the
// number of choices, yet one choice is typed and the count becomes 1.
const CasDialogue CAS_DIALOGUE[] = {
    {"an addition to a namesake", "1\n1\nDupont\n1010\nNice\nLettres\n", SorteChangement::ajoutChoix, 1010},
    {"a replacement", "1\n2\n1007\nInformatique\nNice\nLettres\n", SorteChangement::remplacementChoix, 1007},
    {"a deletion", "1\n3\n1007\nChimie\n", SorteChangement::suppressionChoix, 1007},
    {"a creation", "1\n1\nMartin\no\n1500\nLuc\n10\n11\n12\n13\n4\nNice\nLettres\n",
     SorteChangement::creationCandidat, 1500},
    {"a display", "2\n", SorteChangement::aucun, 0},
    {"an unknown number", "1\n3\n999\n", SorteChangement::aucun, 0},
    {"a creation declined", "1\n1\nMartin\nn\n", SorteChangement::aucun, 0},
    {"the end of input inside a form", "1\n2\n1007\nInformatique\nNice\n", SorteChangement::aucun, 0},
};

// A dialogue leaves the register as it was and returns the change, which
// applied to the register gives what test gives for the same answers.
TEST(Changement, leDialogueRendLeChangementSansToucherAuRegistre) {
    for (const CasDialogue& cas : CAS_DIALOGUE) {
        SCOPED_TRACE(cas.pourquoi);
        ListeCandidat l = registre(VU);
        Changement c;
        avecEntree(cas.entree, [&] {
            Lecteur lecteur;
            ouvrirLecteur(lecteur, stdin, false);
            IssueDialogue issue;
            c = dialoguer(lecteur, consulter(&l), issue);
            fermerLecteur(lecteur);
        });
        EXPECT_EQ(decrire(l), TEL_QUEL);
        EXPECT_EQ(c.sorte, cas.sorte);
        EXPECT_EQ(c.candidat.choix, nullptr);
        EXPECT_EQ(c.candidat.numero, cas.numero);
        EXPECT_EQ(static_cast<bool>(appliquerChangement(l, c)), cas.sorte != SorteChangement::aucun);

        ListeCandidat parTest = registre(VU);
        avecEntree(cas.entree, [&] { test(parTest); });
        EXPECT_EQ(decrire(l), decrire(parTest));
        LibererListeCandidat(parTest);
        LibererListeCandidat(l);
    }
}

}  // namespace
