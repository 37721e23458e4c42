// The screens' French order and searches (ICU's collator for French), and
// the escapes of what a stored text would make a terminal do.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "guichet/ecran.h"
#include "guichet/ordre.h"
#include "socle/visible.h"

namespace {

// One row of the test directory. The number is what tells rows apart: 10 and 15 are both Jean
// Dupont.
struct Personne {
    const char* nom;
    const char* prenom;
    int numero;
};

// Names a French desk meets, stored as the screens store them: the
// spaces of a surname are no-break spaces.
const Personne ANNUAIRE[] = {
    {"Le\xC2\xA0Goff", "Anne-Sophie", 1},
    {"N'Diaye", "Moussa", 2},
    {"Saint-Exupéry", "Éloïse", 3},
    {"de\xC2\xA0La\xC2\xA0Tour", "Jean", 4},
    {"Œuvray", "Zoé", 5},
    {"Çelik", "Ayşe", 6},
    {"Martin", "Léa", 7},
    {"Martin", "Paul", 8},
    {"Martinez", "Léa", 9},
    {"Dupont", "Jean", 10},
    {"Zola", "Émile", 11},
    {"bernard", "Luc", 12},
    {"Étienne", "Marc", 13},
    {"Van\xC2\xA0" "Damme", "Jean", 14},
    {"Dupont", "Jean", 15},
};

// Builds fresh records from the table in its own order, which is not alphabetical, so any order a
// test sees comes from the code it calls.
std::vector<Candidat> candidatsDeLAnnuaire() {
    std::vector<Candidat> v;
    for (const Personne& p : ANNUAIRE) {
        // Value-initialised, so the fields a test doesn't set hold no leftover bytes.
        Candidat c{};
        // snprintf bounds the copy by the field and always ends it with a zero byte; a longer name
        // would be cut by bytes, possibly inside an accented letter.
        snprintf(c.nom, sizeof c.nom, "%s", p.nom);
        snprintf(c.prenom, sizeof c.prenom, "%s", p.prenom);
        c.numero = p.numero;
        v.push_back(c);
    }
    return v;
}

// Passes the typed text through lireRecherche and chercher, then keeps only the numbers. Their
// order is kept too, so a comparison checks the ranking as well as who was found.
std::vector<int> numerosTrouves(const std::vector<Candidat>& registre, const std::string& tape) {
    std::vector<const Candidat*> tous;
    // The pointers lead into registre, which must neither grow nor go away while they are in use.
    for (const Candidat& c : registre) tous.push_back(&c);
    std::vector<int> numeros;
    for (const Candidat* c : chercher(tous, lireRecherche(tape))) numeros.push_back(c->numero);
    return numeros;
}

// One word is matched against surnames alone: "e" finds 13 but neither Éloïse (3) nor Émile (11).
// With two words both must match, so "martin p" leaves 8 out of 7, 8 and 9.
TEST(Ordre, recherchesQuiTrouventLesGens) {
    const std::vector<Candidat> registre = candidatsDeLAnnuaire();
    const struct {
        const char* tape;
        std::vector<int> trouves;  // in French order
        const char* pourquoi;
    } cas[] = {
        {"ndia", {2}, "the apostrophe is left out"},
        {"n'diaye", {2}, "or typed"},
        {"la tour", {4}, "the particle de left out"},
        {"tour", {4}, "every particle left out"},
        {"de la tour", {4}, "or all typed"},
        {"delatour", {4}, "the spaces left out"},
        {"saint ex", {3}, "a hyphen typed as a space"},
        {"saintexu", {3}, "or left out"},
        {"SAINT-EXUPERY", {3}, "case and accents aside"},
        {"oeuv", {5}, "the ligature œ as o and e"},
        {"celik", {6}, "the cedilla aside"},
        {"le goff", {1}, "a space typed finds the no-break space"},
        {"goff", {1}, "le is a particle"},
        {"damme", {14}, "van is a particle"},
        {"martin", {7, 8, 9}, "the start of the surname: Martinez too"},
        {"martin léa", {7, 9}, "then the start of the first name"},
        {"martin lea", {7, 9}, "its accents aside"},
        {"martin p", {8}, "a first name's first letter"},
        {"dupont j", {10, 15}, "namesakes by number"},
        {"martin zoé", {}, "no such first name"},
        {"e", {13}, "Étienne among the e"},
        {"   ", {}, "blanks alone find nobody"},
        {"x", {}, "nobody"},
    };
    for (const auto& c : cas) {
        // All rows share one expectation, so the trace is what names the failing row.
        SCOPED_TRACE(std::string(c.tape) + ": " + c.pourquoi);
        EXPECT_EQ(numerosTrouves(registre, c.tape), c.trouves);
    }
}

// Sorts pointers and leaves the records in place. The number ends each rendered line because
// nothing else would show that Dupont 10 comes before Dupont 15.
TEST(Ordre, ordreDUnAnnuaireFrancais) {
    std::vector<Candidat> registre = candidatsDeLAnnuaire();
    std::vector<const Candidat*> tous;
    for (const Candidat& c : registre) tous.push_back(&c);
    rangerEnFrancais(tous);
    std::vector<std::string> ordre;
    for (const Candidat* c : tous) ordre.push_back(visible(c->nom) + " " + c->prenom + " " + std::to_string(c->numero));
    // Case, accents and the ligature aside first; spaces, hyphens and
    // apostrophes aside; namesakes by first name, then number.
    const std::vector<std::string> attendu = {
        "bernard Luc 12",       "Çelik Ayşe 6",        "de La Tour Jean 4",  "Dupont Jean 10",
        "Dupont Jean 15",       "Étienne Marc 13",     "Le Goff Anne-Sophie 1", "Martin Léa 7",
        "Martin Paul 8",        "Martinez Léa 9",      "N'Diaye Moussa 2",   "Œuvray Zoé 5",
        "Saint-Exupéry Éloïse 3", "Van Damme Jean 14", "Zola Émile 11",
    };
    std::vector<std::string> attenduVisible;
    for (const std::string& a : attendu) {
        std::string s = a;
        // The expected list is typed with plain spaces; these loops put back the no-break spaces
        // inside surnames and leave the space before the first name alone. Each search restarts
        // from the beginning and ends because the replacement no longer contains the pattern. The
        // lengths 6, 7 and 9 are those of the patterns in bytes.
        for (size_t i = 0; (i = s.find("e La T")) != std::string::npos;) s.replace(i, 6, "e\xC2\xA0La\xC2\xA0T");
        for (size_t i = 0; (i = s.find("Le Goff")) != std::string::npos;) s.replace(i, 7, "Le\xC2\xA0Goff");
        // The literal is split because D and a are hexadecimal digits, which the compiler would
        // otherwise read as part of the \xA0 escape.
        for (size_t i = 0; (i = s.find("Van Damme")) != std::string::npos;) s.replace(i, 9, "Van\xC2\xA0" "Damme");
        attenduVisible.push_back(s);
    }
    EXPECT_EQ(ordre, attenduVisible);
}

// The records differ in surname only, so neither first name nor number can settle a tie. From the
// start of the word, coté and côte first differ at the o, and the plain o goes first; between cote
// and Cote only case is left, and the small letter goes first.
TEST(Ordre, accentsPuisCasseDepartagent) {
    const char* const mots[] = {"côté", "Cote", "coté", "cote", "côte"};
    std::vector<Candidat> registre;
    for (const char* m : mots) {
        Candidat c{};
        snprintf(c.nom, sizeof c.nom, "%s", m);
        registre.push_back(c);
    }
    std::vector<const Candidat*> tous;
    for (const Candidat& c : registre) tous.push_back(&c);
    rangerEnFrancais(tous);
    std::vector<std::string> ordre;
    for (const Candidat* c : tous) ordre.push_back(c->nom);
    // France's order, accents compared from the start of the word (Canada's
    // from its end would put côte before coté).
    EXPECT_EQ(ordre, (std::vector<std::string>{"cote", "Cote", "coté", "côte", "côté"}));
}

TEST(Visible, chaqueSorteDOctetEchappee) {
    const struct {
        std::string stocke;
        std::string montre;
        size_t colonnes;
        const char* pourquoi;
    } cas[] = {
        {"Zoé", "Zoé", 3, "letters as they are"},
        {"\x1B[2J\x1B[H", "\\x1B[2J\\x1B[H", 13, "ESC: a screen cleared"},
        {"\x1B]0;titre\x07", "\\x1B]0;titre\\x07", 16, "OSC and BEL: a window's title"},
        {std::string("a\x01z"), "a\\x01z", 6, "another C0 control"},
        {"a\tb", "a\\x09b", 6, "a tab would move the columns"},
        {"a\rb", "a\\x0Db", 6, "a carriage return would overwrite the line"},
        {"\x7F", "\\x7F", 4, "DEL"},
        {"\xC2\x9B" "2J", "\\u009B2J", 8, "C1's CSI"},
        {"\xC2\x85", "\\u0085", 6, "C1's NEL"},
        {"\xFF", "\\xFF", 4, "a byte of no UTF-8"},
        {"\xC3", "\\xC3", 4, "a sequence cut short"},
        {"\xC0\xAF", "\\xC0\\xAF", 8, "an overlong form"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80", 12, "a surrogate"},
        {"\xC2\xA0", "\xC2\xA0", 1, "the no-break space is a character"},
        {"ligne\nsuivante", "ligne\nsuivante", 15, "the line feed of a line formed is kept"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        EXPECT_EQ(visible(c.stocke.c_str()), c.montre);
        // The column count and the check for invisible bytes are compared only for texts that stay
        // on one line.
        if (c.stocke.find('\n') == std::string::npos) {
            EXPECT_EQ(colonnesVisibles(c.stocke.c_str()), c.colonnes);
            // The check must say yes exactly when visible() changes the text, so accented letters
            // and the no-break space give no.
            EXPECT_EQ(aDesOctetsInvisibles(c.stocke.data(), c.stocke.size()), c.montre != c.stocke);
        }
    }
}

// A record's field shown by the fast writer as by the general one, whatever
// lies past its zero byte and wherever in it the byte to escape is.
std::string champMontre(const std::string& stocke, char apres, size_t& colonnes) {
    char champ[TAILLE_TEXTE];
    // Filling the field first gives each byte past the terminator a known value, so a writer that
    // reads on would show it in its text or its column count.
    memset(champ, apres, sizeof champ);
    // The terminator is copied too, so stocke may hold at most TAILLE_TEXTE - 1 bytes.
    memcpy(champ, stocke.c_str(), stocke.size() + 1);
    char sortie[VISIBLE_AU_PLUS * TAILLE_TEXTE + TAILLE_TEXTE];
    char* fin = ecrireChampVisible(sortie, champ, colonnes);
    // The text's length comes from the returned end pointer, so no terminator is needed in the
    // buffer.
    return std::string(sortie, static_cast<size_t>(fin - sortie));
}

TEST(Visible, unChampCommeUnTexte) {
    std::vector<std::string> champs = {"", "Zoé", "Saint-Exupéry", std::string(19, 'x'), std::string(8, 'y'),
                                       std::string(16, 'z'), "\xC2\x9B" "2J", "a\tb", "\xFF", "\xC2\xA0"};
    // The values sit on both sides of the limits between controls, printable ASCII, DEL and bytes
    // above ASCII. Each is tried at every position, once inside a full field and once as the last
    // byte: for i = 2, "mm", the byte and a run of m, then just "mm" and the byte.
    for (unsigned char limite : {0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x01})
        for (size_t i = 0; i < TAILLE_TEXTE - 1; ++i) {
            std::string s(TAILLE_TEXTE - 1, 'm');
            s[i] = static_cast<char>(limite);
            champs.push_back(s);
            champs.push_back(s.substr(0, i + 1));
        }
    for (const std::string& s : champs)
        for (char apres : {'\0', '\x01', '\xFF', 'a'}) {
            // The cast to unsigned char makes the fill byte FF print as 255, not as a negative
            // number.
            SCOPED_TRACE(visible(s.c_str()) + " then " + std::to_string(static_cast<unsigned char>(apres)));
            size_t colonnes = 0;
            EXPECT_EQ(champMontre(s, apres, colonnes), visible(s.c_str()));
            EXPECT_EQ(colonnes, colonnesVisibles(s.c_str()));
        }
}

// A typed answer is looked at within its bytes: a sequence its end cuts
// is refused without a byte past it read (the address sanitizer's builds
// see the read of a buffer of exactly those bytes).
TEST(Visible, rienLuAuDelaDuTexte) {
    // These bytes open sequences of two, three and four bytes, so each one lacks at least one byte
    // at the end of the text.
    for (const char debut : {'\xC3', '\xE2', '\xF0'}) {
        std::unique_ptr<char[]> texte(new char[2]{'a', debut});
        EXPECT_TRUE(aDesOctetsInvisibles(texte.get(), 2));
    }
}

TEST(Ecran, lignesCoupeesEntreLesMotsEtComptesGroupes) {
    const std::string longue = "part2.don a été modifié par un autre programme : registre relu, modification enregistrée";
    // The first line is 76 columns wide and would be 88 with the next word. The line feed takes
    // the place of the space.
    EXPECT_EQ(pourLEcran(longue.c_str()),
              "part2.don a été modifié par un autre programme : registre relu, modification\nenregistrée");
    const std::string mot(100, 'x');
    EXPECT_EQ(pourLEcran(("a " + mot + " b").c_str()), "a\n" + mot + "\nb") << "a word wider than the screen whole";
    // A final line feed is kept and no second one is added.
    EXPECT_EQ(pourLEcran("court\n"), "court\n");
    EXPECT_EQ(enGroupes(0), "0");
    EXPECT_EQ(enGroupes(999), "999");
    EXPECT_EQ(enGroupes(1000), "1\xC2\xA0" "000");
    EXPECT_EQ(enGroupes(1000000), "1\xC2\xA0" "000\xC2\xA0" "000");
    // The minus sign stays against the first group and doesn't count as a digit; the groups of
    // three are counted from the right.
    EXPECT_EQ(enGroupes(-2147483648LL), "-2\xC2\xA0" "147\xC2\xA0" "483\xC2\xA0" "648");
}

}  // namespace
