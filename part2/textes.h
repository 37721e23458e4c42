// textes.h - every text that the keyboard forms, the menu, the session and
// the clerk's screens print, so that the French wording of the programs is
// read and changed in one file. Formats take their arguments in the order
// shown. On the clerk's screens every question ends in " : ", the answer
// being typed on its line. The names live in their own namespace: a text
// can never be mistaken for a name of the machinery that is spelt alike.
#pragma once

namespace textes {

// ---------------------------------------------------------------- the command line
// The usage line: the first lines of --help, and what follows a fault of
// the command line, in one wording.
inline constexpr char USAGE_TPART2[] = "Utilisation : tpart2 [--help | -h | --version]\n";
inline constexpr char USAGE_CANDIDATURES[] =
    "Utilisation : candidatures [--help | -h | --version | --menu-simple |\n"
    "                            --export FICHIER [--force] | --journal [NUMÉRO]]\n";
// A fault of the command line, before the usage line; the format takes the
// unknown option, or nothing.
inline constexpr char EXPORT_SANS_FICHIER[] = "l'option « --export » demande un nom de fichier%s\n";
inline constexpr char EXPORT_ET_MENU_SIMPLE[] = "les options « --export » et « --menu-simple » s'excluent%s\n";
inline constexpr char FORCE_SANS_EXPORT[] = "l'option « --force » ne s'emploie qu'avec « --export »%s\n";
inline constexpr char OPTION_INCONNUE[] = "option inconnue « %s »\n";
// --version: the program and its version.
inline constexpr char VERSION[] = "%s (part2) %s\n";
// What --help prints after the usage line.
inline constexpr char AIDE_TPART2[] =
    "\n"
    "Contrôle du registre des candidatures : charge le fichier part2.don du\n"
    "dossier courant, affiche tout le registre entre des lignes de suivi, puis\n"
    "réécrit le fichier trié, par nom puis par département. Ne lit rien au\n"
    "clavier. Une option inconnue est refusée sans rien lire ni écrire ; les\n"
    "autres arguments sont ignorés.\n"
    "\n"
    "Statut de sortie :\n"
    "  0    le registre est réécrit, ou part2.don ne s'ouvre pas (« pb ouv file »),\n"
    "       ou un autre programme l'a enregistré pendant le passage : « part2.don\n"
    "       a été modifié pendant la vérification : fichier non réécrit »\n"
    "  2    option inconnue\n"
    "  255  part2.don est laissé tel quel, une ligne dit pourquoi :\n"
    "       - il ne se lit pas fidèlement (« part2.don, ligne L : motif, fichier\n"
    "         non réécrit ») ou n'est pas un fichier ordinaire (un répertoire…) ;\n"
    "       - un autre programme tient le verrou plus de 30 secondes quand il\n"
    "         vient écrire :\n"
    "         « part2.don est utilisé par un autre programme, réessayez plus tard » ;\n"
    "       - le fichier de verrou ne peut pas servir (« part2.don.verrou ne peut\n"
    "         pas servir de verrou : c'est un tube nommé ») ;\n"
    "       - il ne peut pas être réécrit (« pb ouv fichier part2.don »,\n"
    "         « pb ecriture fichier part2.don », part2.don.tmp qui est un\n"
    "         répertoire ou à un autre utilisateur, un groupe qu'il perdrait) ;\n"

    "       - la mémoire manque (« pb malloc »).\n"
    "       255 aussi quand la liste ne s'écrit pas sur la sortie standard (la\n"
    "       raison sur la sortie d'erreur) ; le registre est alors réécrit.\n"
    "\n"
    "Voir aussi : candidatures(1), part2.don(5).\n";

inline constexpr char AIDE_CANDIDATURES[] =
    "\n"
    "Écrans du guichet sur le fichier part2.don du dossier courant (un\n"
    "registre vide s'il n'existe pas) : rechercher un candidat par numéro ou\n"
    "par le début de son nom, créer un candidat, afficher le registre ou les\n"
    "candidats d'une formation ; depuis la fiche d'un candidat, ajouter,\n"
    "modifier ou supprimer un choix, corriger ou retirer le candidat. 0 (ou q)\n"
    "au menu ou la fin de la saisie (Ctrl-D) termine. Chaque modification est\n"
    "enregistrée aussitôt, avec sa ligne au journal part2.don.journal ; le\n"
    "menu annule la dernière modification de l'utilisateur (5).\n"
    "\n"
    "  --menu-simple     le menu de gestion d'origine (1, 2, 3) à la place\n"
    "  --export FICHIER  écrit le registre dans FICHIER en CSV pour un tableur\n"
    "                    (UTF-8, « ; », virgule décimale), sans toucher part2.don\n"
    "  --force           avec --export : remplace FICHIER s'il existe\n"
    "  --journal [NUMÉRO] le journal des modifications (part2.don.journal), de\n"
    "                    la plus ancienne à la plus récente, ou celles d'un candidat\n"
    "\n"
    "Une option inconnue est refusée sans rien lire ni écrire ; les autres\n"
    "arguments sont ignorés.\n"
    "\n"
    "Statut de sortie :\n"
    "  0    fin normale, ou registre exporté\n"
    "  2    option inconnue, ou mal employée\n"
    "  255  une ligne dit pourquoi ; ce qui a été enregistré le reste :\n"
    "       - part2.don ne se lit pas fidèlement (« part2.don, ligne L : motif,\n"
    "         fichier non réécrit », laissé tel quel), n'est pas un fichier\n"
    "         ordinaire ou ne s'ouvre pas (« pb ouv fichier part2.don ») ;\n"

    "       - une modification ne s'enregistre pas, l'ancien fichier gardé\n"
    "         (« pb ouv fichier part2.don », « pb ecriture fichier part2.don »,\n"
    "         part2.don.tmp qui est un répertoire ou à un autre utilisateur, un\n"
    "         groupe que le fichier perdrait, le journal part2.don.journal qui ne\n"
    "         s'écrit pas), ou part2.don change trois fois de\n"
    "         suite pendant qu'elle s'enregistre (« … la modification saisie\n"
    "         n'est pas enregistrée ») ;\n"
    "       - la session finit sur des modifications qui attendaient un part2.don\n"
    "         lisible (« Fin de la session : 1 modification(s) non enregistrée(s),\n"
    "         part2.don ne se lit pas fidèlement ») ;\n"
    "       - la saisie ne se lit plus (un octet nul, une ligne de plus de 65536\n"
    "         octets, une erreur de lecture) ou le dialogue ne s'écrit plus ;\n"
    "       - la mémoire manque (« pb malloc ») ;\n"
    "       - avec --export : FICHIER existe (sans --force), est un fichier du\n"
    "         registre ou ne s'écrit pas, ou part2.don ne se lit pas fidèlement.\n"
    "\n"
    "Voir aussi : tpart2(1), part2.don(5).\n";

// ---------------------------------------------------------------- the session

// Said once, before the first menu, which lists only entries 1 and 2.
inline constexpr char COMMENT_QUITTER[] = "Pour quitter, répondre 3 au menu, ou terminer la saisie (Ctrl-D).";

// Standard input that cannot be read on ends the session; the formats
// take the system's reason, which only the read error uses.
inline constexpr char ENTREE_OCTET_NUL[] = "Saisie refusée : un octet nul a été lu, fin de la session%.0s\n";
inline constexpr char ENTREE_LIGNE_TROP_LONGUE[] =
    "Saisie refusée : une ligne de plus de 65536 octets, fin de la session%.0s\n";
inline constexpr char ENTREE_ILLISIBLE[] = "Lecture de la saisie impossible : %s, fin de la session\n";

// At the end of a session whose last changes waited in vain for a part2.don
// that reads: their count.
inline constexpr char NON_ENREGISTREES[] =
    "Fin de la session : %zu modification(s) non enregistrée(s), part2.don ne se lit pas fidèlement\n";

// Another program changed part2.don since the session read it: the change
// was made on the file as it is now, or (the reason) could not be.
inline constexpr char RELU_ET_ENREGISTRE[] =
    "part2.don a été modifié par un autre programme : registre relu, modification enregistrée\n";
inline constexpr char RELU_NON_ENREGISTRE[] =
    "part2.don a été modifié par un autre programme : %s, modification non enregistrée\n";
// The clerk's screens: a change that no longer applies to the register as it now is.
inline constexpr char CHANGEMENT_IMPOSSIBLE[] = "Modification impossible : %s, rien n'est enregistré\n";
// Why a change no longer applies: the candidate's number, and for a
// choice its city and department first; for a number taken, who has it.
inline constexpr char REFUS_CANDIDAT_ABSENT[] = "le candidat %d n'est plus au registre";
inline constexpr char REFUS_CANDIDAT_AVEC_CHOIX[] = "le candidat %d a de nouveau des choix";
inline constexpr char REFUS_CHOIX_ABSENT[] = "le choix %s, %s du candidat %d n'est plus au registre";
// The clerk's screens: the candidate is there, its record changed since the card showed it.
inline constexpr char REFUS_FICHE_MODIFIEE[] = "un autre poste a modifié la fiche du candidat %d entre-temps";
inline constexpr char REFUS_NUMERO_PRIS[] = "le numéro %d est maintenant celui de %s %s";
// A session that cannot save: said before anything is typed, and again
// when the clerk asks to change something.
inline constexpr char LIENS_PHYSIQUES[] = "part2.don a d'autres liens physiques : un enregistrement les séparerait";
// After the echo of the main menu's answer, which has no line end.
inline constexpr char CONSULTATION_SEULE[] = "\n%s : le registre est seulement consultable\n";
inline constexpr char OBSTACLE[] = "part2.don ne peut pas être enregistré : %s";

// ---------------------------------------------------------------- the menus

inline constexpr char MENU[] = "Menu :\n(1) Gestion Candidature\n(2) Affichage Candidature\n";
inline constexpr char ERREUR_SAISIE[] = "Erreur de saisie veuillez refaire votre choix ! \n";
inline constexpr char ENTREES_APRES_ERREUR[] = "(1) Gestion Candidature\n(2) Affichage Candidature\n(3) Quitter\n";
// The last entry has no line end: the user's own line end follows it.
inline constexpr char SOUS_MENU[] =
    "Menu : \n(1) Ajouter une Candidature\n (2) Modifier une Candidature\n"
    " (3) Supprimer une Candidature";
inline constexpr char REGISTRE_VIDE[] = "Le registre ne contient aucun candidat\n";

// ---------------------------------------------------------------- the forms

// No line end: the number is typed on the prompt's line.
inline constexpr char QUESTION_NUMERO[] = "Veuillez entrer votre numéro de Candidat";
inline constexpr char QUESTION_NOM[] = "Nom du candidat :\n";
inline constexpr char QUESTION_PRENOM[] = "Prénom du candidat :\n";
inline constexpr char QUESTION_MATHS[] = "Moyenne de maths :\n";
inline constexpr char QUESTION_FRANCAIS[] = "Moyenne de français :\n";
inline constexpr char QUESTION_ANGLAIS[] = "Moyenne d'anglais :\n";
inline constexpr char QUESTION_SPECIALITE[] = "Moyenne de spécialité au choix :\n";
inline constexpr char QUESTION_NB_CHOIX[] = "Nombre de choix :\n";
inline constexpr char QUESTION_VILLE[] = "Saisir le choix de la ville \n";
inline constexpr char QUESTION_DEPARTEMENT[] = "Saisir le choix du departement d'étude\n";

inline constexpr char VILLE_REFUSEE[] = "Ville refusée : un seul mot sans espace, comme le fichier l'enregistre\n";
// The bytes kept of a text too long for its field: their count, then the text.
inline constexpr char TEXTE_COUPE[] = "Texte coupé à %zu octets : « %s »\n";

// ---------------------------------------------------------------- the dialogues

inline constexpr char QUESTION_ETUDIANT[] = "Veuillez renseigner votre nom d'étudiant\n";
inline constexpr char QUESTION_CANDIDAT[] = "Entrer le numéro de candidat\n";
inline constexpr char QUESTION_A_MODIFIER[] = "Entrer le département du choix à modifier\n";
inline constexpr char QUESTION_A_SUPPRIMER[] = "Entrer le département du choix à supprimer\n";
inline constexpr char QUESTION_CREER[] = "Créer ce candidat ? (o/n)\n";
inline constexpr char QUESTION_RETIRER[] = "Retirer ce candidat du registre ? (o/n)\n";

inline constexpr char NOM_REFUSE[] = "Nom refusé : un seul mot sans espace, comme le fichier l'enregistre\n";
inline constexpr char NUMERO_ILLISIBLE[] = "Numéro de candidat illisible, rien n'est modifié\n";
// The surname typed.
inline constexpr char NOM_INCONNU[] = "Aucun candidat ne porte le nom %s\n";
// The number typed.
inline constexpr char NUMERO_INCONNU[] = "Aucun candidat ne porte le numéro %d\n";
// The department typed.
inline constexpr char DEPARTEMENT_INCONNU[] = "Aucun choix de ce candidat en %s\n";
// The surname, then one line a namesake: its number and first name.
inline constexpr char HOMONYMES[] = "Plusieurs candidats portent le nom %s :\n";
inline constexpr char HOMONYME[] = "%d %s\n";
// The surname, then the number typed.
inline constexpr char HOMONYME_INCONNU[] = "Aucun candidat %s ne porte le numéro %d, rien n'est modifié\n";
// The number typed, then the surname and first name of the one who has it.
inline constexpr char NUMERO_PRIS[] = "Le numéro %d est déjà celui de %s %s\n";

// ================================================================ the clerk's screens

// ---------------------------------------------------------------- main menu
// The count of candidates, its digits grouped, then "s" when it is more than one.
inline constexpr char EN_TETE_REGISTRE[] = "Registre part2.don : %s candidat%s\n";
// The entries, each after its key; the one that quits last.
inline constexpr char MENU_LIGNE[] = "%c %s\n";
inline constexpr char MENU_RECHERCHER[] = "Rechercher un candidat";
inline constexpr char MENU_NOUVEAU[] = "Nouveau candidat";
inline constexpr char MENU_REGISTRE[] = "Afficher le registre";
inline constexpr char MENU_FORMATION[] = "Candidats d'une formation (ville, département)";
inline constexpr char MENU_ANNULER[] = "Annuler ma dernière modification";
inline constexpr char MENU_QUITTER[] = "0 Quitter\n";
inline constexpr char VOTRE_CHOIX[] = "Votre choix : ";
// The keys of the entries, "1, 2, 3, 4".
inline constexpr char CHOIX_MENU_INCONNU[] = "Choix inconnu : tapez %s ou 0 (ou q) pour quitter\n";
inline constexpr char FIN_DE_SAISIE[] = "\nFin de la saisie : session terminée, ce qui a été enregistré le reste.\n";
inline constexpr char SAISIE_ABANDONNEE[] = "\nSaisie abandonnée.\n";

// ---------------------------------------------------------------- search
inline constexpr char QUESTION_RECHERCHE[] = "Numéro, début du nom (et du prénom), Entrée pour revenir : ";
inline constexpr char AUCUN_NUMERO[] = "Aucun candidat ne porte le numéro %s\n";
inline constexpr char AUCUN_NOM[] = "Aucun candidat dont le nom commence par « %s »\n";
// The count of candidates found, its digits grouped.
inline constexpr char TROUVES[] = "%s candidats trouvés :\n";
// Number, surname, first name, count of choices.
inline constexpr char LIGNE_TROUVE[] = "  %d  %s %s, %d choix\n";
inline constexpr char QUESTION_LEQUEL[] = "Numéro du candidat voulu (Entrée pour revenir au menu) : ";
inline constexpr char PAS_DANS_LA_LISTE[] = "Ce numéro n'est pas dans la liste : tapez l'un des numéros ci-dessus\n";
inline constexpr char FICHE_CHANGEE[] =
    "Un autre poste vient de modifier ce candidat : voici sa fiche à jour, refaites votre choix\n";
inline constexpr char PLUS_AU_REGISTRE[] = "Le candidat %d n'est plus au registre (un autre poste l'a retiré)\n";

// ---------------------------------------------------------------- the card
// Number, surname, first name.
inline constexpr char FICHE_TITRE[] = "Candidat %d : %s %s\n";
// The four averages, with decimal commas.
inline constexpr char FICHE_MOYENNES[] = "Moyennes : maths %s, français %s, anglais %s, spécialité %s\n";
inline constexpr char FICHE_SANS_CHOIX[] = "Aucun choix\n";
inline constexpr char FICHE_CHOIX[] = "Choix :\n";
// Rank from 1, city, department, the two values.
inline constexpr char FICHE_UN_CHOIX[] = "  %d. %s, %s (%d, %d)\n";
// The card's actions, each after its letter; going back last.
inline constexpr char ACTION_AJOUTER[] = "ajouter un choix";
inline constexpr char ACTION_MODIFIER[] = "modifier un choix";
inline constexpr char ACTION_SUPPRIMER[] = "supprimer un choix";
inline constexpr char ACTION_CORRIGER[] = "corriger le candidat";
inline constexpr char ACTION_RETIRER[] = "retirer le candidat";
inline constexpr char ACTION_HISTORIQUE[] = "historique";
inline constexpr char ACTION_RETOUR[] = "q retour au menu\n";
// The letters of the actions, "a, m, s".
inline constexpr char ACTION_INCONNUE[] = "Choix inconnu : tapez %s ou q\n";
inline constexpr char SANS_CHOIX_A_CHANGER[] = "Ce candidat n'a aucun choix : ajoutez-en un avec a\n";

// ---------------------------------------------------------------- the forms
inline constexpr char LIBELLE_NOM[] = "Nom";
inline constexpr char LIBELLE_PRENOM[] = "Prénom";
inline constexpr char LIBELLE_MATHS[] = "Moyenne de maths";
inline constexpr char LIBELLE_FRANCAIS[] = "Moyenne de français";
inline constexpr char LIBELLE_ANGLAIS[] = "Moyenne d'anglais";
inline constexpr char LIBELLE_SPECIALITE[] = "Moyenne de spécialité";
inline constexpr char LIBELLE_VILLE[] = "Ville";
inline constexpr char LIBELLE_DEPARTEMENT[] = "Département d'études";
inline constexpr char LIBELLE_VALEUR1[] = "Première valeur";
inline constexpr char LIBELLE_VALEUR2[] = "Seconde valeur";
// The label alone, or with the value that Enter keeps.
inline constexpr char INVITE[] = "%s : ";
inline constexpr char INVITE_ACTUEL[] = "%s [%s] : ";

inline constexpr char REPONSE_OBLIGATOIRE[] = "Réponse obligatoire : ce champ ne peut pas rester vide\n";
// The bytes over 19, then "s" when more than one.
inline constexpr char TROP_LONG[] = "%zu octet%s de trop : 19 au plus, une lettre accentuée en compte 2\n";
// A surname or a city keeps its spaces as no-break spaces, of two bytes each.
inline constexpr char TROP_LONG_UN_MOT[] =
    "%zu octet%s de trop : 19 au plus, une lettre accentuée ou une espace en compte 2\n";
inline constexpr char CARACTERE_REFUSE[] = "Caractère de contrôle refusé : tapez des lettres, chiffres ou signes\n";
// Bytes that are no UTF-8 (a terminal set to another encoding).
inline constexpr char UTF8_REFUSE[] = "Texte refusé : ce ne sont pas des caractères UTF-8 ; réglez le terminal en UTF-8\n";
inline constexpr char MOYENNE_REFUSEE[] = "Une moyenne est un nombre de 0 à 20, par exemple 12,5\n";
inline constexpr char ENTIER_REFUSE[] = "Un nombre entier est attendu, par exemple 3 ou -2\n";
inline constexpr char OUI_NON_REFUSE[] = "Répondez o (oui) ou n (non), Entrée pour la réponse en capitale\n";

// ---------------------------------------------------------------- new candidate
// The number Enter takes.
inline constexpr char QUESTION_NOUVEAU_NUMERO[] = "Numéro du candidat [%d] : ";
inline constexpr char QUESTION_NOUVEAU_NUMERO_SANS[] = "Numéro du candidat : ";
inline constexpr char NUMERO_REFUSE[] = "Un numéro de candidat s'écrit en chiffres seulement, par exemple 1043\n";
inline constexpr char NUMERO_TROP_GRAND[] = "Numéro trop grand : 2\u00A0147\u00A0483\u00A0647 au plus\n";
// The number, then who has it.
inline constexpr char NUMERO_DEJA_PRIS[] = "Le numéro %d est déjà celui de %s %s : tapez-en un autre\n";
inline constexpr char HOMONYMES_AU_REGISTRE[] = "Ce nom et ce prénom sont déjà au registre :\n";
inline constexpr char CREER_QUAND_MEME[] = "Créer quand même un autre candidat ? (o/N) : ";
inline constexpr char AIDE_HOMONYME[] =
    "o crée un second candidat de ce nom ; n ou Entrée ne crée rien\n"
    "(la fiche existante se retrouve par le menu 1)\n";
inline constexpr char AJOUTER_CHOIX_MAINTENANT[] = "Ajouter un choix maintenant ? (O/n) : ";
inline constexpr char AIDE_PREMIER_CHOIX[] =
    "o ou Entrée saisit un premier choix ; n garde le candidat sans choix\n"
    "(un choix s'ajoute aussi depuis sa fiche)\n";
inline constexpr char RIEN_CREE[] = "Rien n'est créé\n";

// ---------------------------------------------------------------- choices
// The count of choices.
inline constexpr char QUESTION_RANG_MODIFIER[] = "Numéro du choix à modifier (1 à %d, Entrée pour annuler) : ";
inline constexpr char QUESTION_RANG_SUPPRIMER[] = "Numéro du choix à supprimer (1 à %d, Entrée pour annuler) : ";
inline constexpr char RANG_REFUSE[] = "Tapez un numéro de choix de 1 à %d\n";
// City, department.
inline constexpr char CHOIX_EN_DOUBLE[] = "Refusé : ce candidat a déjà un choix %s, %s\n";
// Rank, city, department.
inline constexpr char CONFIRMER_SUPPRESSION[] = "Supprimer le choix %d (%s, %s) ? (o/N) : ";
inline constexpr char AIDE_SUPPRESSION[] = "o supprime ce choix, aussitôt enregistré ; n ou Entrée le garde\n";
// Number, surname, first name, then for two choices or more their count.
inline constexpr char CONFIRMER_RETRAIT[] = "Retirer %d %s %s et ses %d choix du registre ? (o/N) : ";
inline constexpr char CONFIRMER_RETRAIT_UN_CHOIX[] = "Retirer %d %s %s et son choix du registre ? (o/N) : ";
inline constexpr char CONFIRMER_RETRAIT_SANS_CHOIX[] = "Retirer %d %s %s, sans choix, du registre ? (o/N) : ";
inline constexpr char AIDE_RETRAIT[] = "o retire le candidat et ses choix, aussitôt enregistré ; n ou Entrée le garde\n";
inline constexpr char RIEN_CHANGE[] = "Rien n'est modifié\n";

// ---------------------------------------------------------------- saved
inline constexpr char ENREGISTRE_CREATION[] = "Enregistré : candidat %d %s %s créé\n";
inline constexpr char ENREGISTRE_AJOUT[] = "Enregistré : choix %s, %s ajouté\n";
// A choice is named by its course, not its rank: another program may have
// moved it in the list since the card showed it. The old city and
// department, then the new choice.
inline constexpr char ENREGISTRE_MODIFICATION[] = "Enregistré : choix %s, %s devenu %s, %s (%d, %d)\n";
// City, department.
inline constexpr char ENREGISTRE_SUPPRESSION[] = "Enregistré : choix %s, %s supprimé\n";
inline constexpr char ENREGISTRE_CORRECTION[] = "Enregistré : candidat %d corrigé, %s %s\n";
inline constexpr char ENREGISTRE_RETRAIT[] = "Enregistré : candidat %d %s %s retiré du registre\n";

// ---------------------------------------------------------------- listings
inline constexpr char REGISTRE_SANS_CANDIDAT[] = "Le registre ne contient aucun candidat\n";
// Within 80 columns, the width of a terminal that nobody widened.
inline constexpr char EN_TETE_TABLEAU[] =
    " Numéro Nom                 Prénom              Math. Fran. Angl. Spéc. Choix\n";
inline constexpr char QUESTION_FORMATION_VILLE[] = "Ville (Entrée pour toutes) : ";
inline constexpr char QUESTION_FORMATION_DEPARTEMENT[] = "Département (Entrée pour tous) : ";
inline constexpr char TOUTES[] = "toutes";
inline constexpr char TOUS[] = "tous";
// City, department as stored, the count of candidates, "s" when more than one.
inline constexpr char FORMATION_TITRE[] = "Formation %s, %s : %s candidat%s, par moyenne\n";
// The headers over the mean, the number, the names; then the town's or the
// department's when all are asked; the course beneath when any is.
inline constexpr char FORMATION_EN_TETE[] = "Moyenne     Numéro  Nom                 Prénom";
inline constexpr char FORMATION_EN_TETE_VILLE[] = "              Ville";
inline constexpr char FORMATION_EN_TETE_DEPARTEMENT[] = "              Département";
inline constexpr char FORMATION_RETRAIT[] = "                    ";
inline constexpr char FORMATION_VIDE[] = "Aucun candidat n'a choisi cette formation\n";

// ---------------------------------------------------------------- the export
// The file as the user named it; its end is as the count asks: "", "s".
inline constexpr char EXPORT_FAIT[] = "%zu candidat%s exporté%s dans %s\n";
inline constexpr char EXPORT_EXISTE[] = "%s existe déjà : ajouter --force pour le remplacer\n";
inline constexpr char EXPORT_DU_REGISTRE[] = "%s est un fichier du registre : exporter dans un autre fichier\n";
// The file, the system's reason.
inline constexpr char EXPORT_IMPOSSIBLE[] = "exportation dans %s impossible : %s\n";
// The file replaced, beside which the temporary file is made: a link's end.
inline constexpr char EXPORT_TEMPORAIRE_REPERTOIRE[] = "%s.tmp est un répertoire : exportation impossible\n";
inline constexpr char EXPORT_TEMPORAIRE_AUTRUI[] =
    "%s.tmp appartient à un autre utilisateur : exportation impossible\n";
inline constexpr char EXPORT_GROUPE_PERDU[] =
    "%s perdrait son groupe, qui ne pourrait plus le lire ni l'écrire : exportation impossible\n";
// The file, its owner's name.
inline constexpr char EXPORT_PROPRIETAIRE_PERDU[] =
    "%s perdrait son propriétaire %s, qui ne pourrait plus le lire ni l'écrire : exportation impossible\n";
inline constexpr char EXPORT_OCCUPE[] = "%s est en cours d'exportation par un autre programme, réessayez plus tard\n";

// ---------------------------------------------------------------- the register's rules

// Why a change does not apply: a course once per candidate. The number,
// then the city and department of the choice the candidate has already.
inline constexpr char REFUS_FORMATION_EN_DOUBLE[] = "le candidat %d a déjà un choix %s, %s";
// The application menu: a change typed that the register's rules refuse, and why.
inline constexpr char CHANGEMENT_REFUSE[] = "Modification refusée : %s\n";

// ---------------------------------------------------------------- the journal
// part2.don.journal, its errno's text: no change can be saved without its line.
inline constexpr char JOURNAL_NON_ECRIT[] = "%s ne peut pas être écrit (%s) : modification non enregistrée, fin de la session\n";
inline constexpr char JOURNAL_INACCESSIBLE[] = "%s ne peut pas être lu : %s\n";
// part2.don.journal, its errno's text: a reread that found another program's change could not note it.
inline constexpr char JOURNAL_RELU_NON_ECRIT[] =
    "%s ne peut pas être écrit (%s) : la modification de part2.don par un autre programme n'y est pas notée\n";
// A line of the journal in French: its number, date, time, zone, user, then what it did.
inline constexpr char JOURNAL_LIGNE[] = "%ld  %s %s %s  %s  %s\n";
inline constexpr char JOURNAL_ABIMEE[] = "ligne abîmée du journal (octet %ld) : écriture interrompue, ignorée\n";
inline constexpr char JOURNAL_VIDE[] = "Aucune modification au journal\n";
// What a line did: the candidate's number, surname and first name, then the details.
inline constexpr char DIT_CREATION[] = "création du candidat %ld %s %s%s";
inline constexpr char DIT_RETRAIT[] = "retrait du candidat %ld %s %s%s";
inline constexpr char DIT_CORRECTION[] = "correction du candidat %ld %s %s :%s";
inline constexpr char DIT_AJOUT[] = "ajout d'un choix au candidat %ld %s %s :%s";
inline constexpr char DIT_SUPPRESSION[] = "suppression d'un choix du candidat %ld %s %s :%s";
inline constexpr char DIT_REMPLACEMENT[] = "modification d'un choix du candidat %ld %s %s :%s";
inline constexpr char DIT_EXTERIEUR[] = "part2.don modifié par un autre programme";
// Another program's change of one candidate: number, surname, first name, then the details.
inline constexpr char DIT_EXTERIEUR_CREATION[] = "création du candidat %ld %s %s%s par un autre programme";
inline constexpr char DIT_EXTERIEUR_RETRAIT[] = "retrait du candidat %ld %s %s%s par un autre programme";
inline constexpr char DIT_EXTERIEUR_CANDIDAT[] = "candidat %ld %s %s modifié par un autre programme :%s";
// part2.don written again by another program, every candidate as it was.
inline constexpr char DIT_EXTERIEUR_SANS_CHANGEMENT[] = "part2.don réécrit par un autre programme, sans changement";
// The change a line takes back, by its number; then what it did.
inline constexpr char DIT_ANNULATION[] = "annulation de la modification %ld : %s";
// A field's name, its value before and after.
inline constexpr char DIT_CHAMP[] = " %s %s → %s";
// A choice's city, department, values.
inline constexpr char DIT_CHOIX_AJOUTE[] = " + %s, %s (%d, %d)";
inline constexpr char DIT_CHOIX_OTE[] = " - %s, %s (%d, %d)";
// The count of choices, a creation's or a removal's.
inline constexpr char DIT_AVEC_CHOIX[] = " (%d choix)";
// The card's history: the candidate's number.
inline constexpr char HISTORIQUE_TITRE[] = "Historique du candidat %d :\n";
inline constexpr char HISTORIQUE_VIDE[] = "Aucune modification de ce candidat au journal\n";
// Undo: what the user's last change did, then the question.
inline constexpr char DERNIERE_MODIFICATION[] = "Votre dernière modification : %s\n";
inline constexpr char QUESTION_ANNULER[] = "L'annuler ? (o/N) : ";
inline constexpr char AIDE_ANNULATION[] =
    "o remet le candidat comme il était avant cette modification, aussitôt enregistré ; n ou Entrée ne change rien\n";
// The user's login name.
inline constexpr char RIEN_A_ANNULER[] = "Aucune modification de %s à annuler au journal\n";
// The candidate's number, who changed it since, the day and month, the time.
inline constexpr char ANNULATION_REFUSEE[] =
    "le candidat %ld a été modifié depuis par %s le %s à %s : annulation impossible\n";
inline constexpr char ANNULATION_REFUSEE_AUTRE[] =
    "le candidat %ld a été modifié depuis par un autre programme : annulation impossible\n";
// The candidate's number, the day and month and the time the change was seen.
inline constexpr char ANNULATION_REFUSEE_EXTERIEUR[] =
    "le candidat %ld a été modifié depuis par un autre programme (vu le %s à %s) : annulation impossible\n";
inline constexpr char ANNULATION_FAITE[] = "Modification annulée\n";
inline constexpr char ANNULATION_ABANDONNEE[] = "Rien n'est annulé\n";
// Months, as a date says them.
inline constexpr const char* MOIS[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                       "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
// A conflict: who changed the register last, and when (day, month, time).
// Why no change can be saved, after OBSTACLE.
inline constexpr char JOURNAL_FERME[] = "son journal part2.don.journal n'accepte pas d'écriture";
// --journal used with another option.
inline constexpr char JOURNAL_SEUL[] = "l'option « --journal » s'emploie seule%s\n";
inline constexpr char DERNIER_AUTEUR[] = "(dernière modification par %s le %s à %s)\n";
inline constexpr char DERNIER_AUTEUR_EXTERIEUR[] = "(dernière modification par un autre programme, vue le %s à %s)\n";

// The export: lines past what a spreadsheet shows.
inline constexpr char EXPORT_TROP_DE_LIGNES[] =
    "Attention : un tableur n'affiche que 1\u00A0048\u00A0576 lignes ; %s lignes de plus n'y seront pas\n";
// ---------------------------------------------------------------- the wait for the lock, the register's files
// Said after a second of a clerk's save waiting for another program's, and
// every ten seconds after.
inline constexpr char ATTENTE_ENREGISTREMENT[] =
    "part2.don est en cours d'enregistrement par un autre programme, attente… "
    "(Ctrl-C pour ne pas enregistrer cette modification)\n";
// Ctrl-C during that wait: the change given up, the screen it came from back.
inline constexpr char ATTENTE_ABANDONNEE[] = "\nModification non enregistrée (Ctrl-C) : rien n'est changé\n";
// A new candidate whose proposed number another clerk took meanwhile: the
// number proposed, then the one it was saved under.
inline constexpr char NUMERO_REPRIS[] =
    "le numéro %d vient d'être pris par un autre poste : candidat enregistré sous le numéro %d\n";
// A hard link made to part2.don while the session ran: seen before the save.
inline constexpr char LIENS_APPARUS[] =
    "part2.don a maintenant d'autres liens physiques : un enregistrement les séparerait, "
    "modification non enregistrée\n";

}  // namespace textes
