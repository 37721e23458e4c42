// textes.h - every text that the keyboard forms, the menu and the session
// print, so that the French wording of the clerk's program is read and
// changed in one file. Formats take their arguments in the order shown.
#pragma once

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

// While a save waits for another program's save to end.
inline constexpr char ATTENTE_VERROU[] = "part2.don est en cours d'enregistrement par un autre programme, attente…\n";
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
