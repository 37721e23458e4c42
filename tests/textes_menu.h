// textes_menu.h - the texts that the forms and the menu print, as the tests
// expect them, byte for byte. Their own namespace: the programs' table of
// texts is `textes`, and a name of each, spelt alike, would be one symbol.
#pragma once

#include <string>

namespace attendus {

inline const std::string MENU = "Menu :\n(1) Gestion Candidature\n(2) Affichage Candidature\n";
inline const std::string ERREUR_LIGNE = "Erreur de saisie veuillez refaire votre choix ! \n";
inline const std::string ERREUR = ERREUR_LIGNE + "(1) Gestion Candidature\n(2) Affichage Candidature\n(3) Quitter\n";
// No line end after the last entry.
inline const std::string SOUS_MENU =
    "Menu : \n(1) Ajouter une Candidature\n (2) Modifier une Candidature\n"
    " (3) Supprimer une Candidature";

inline const std::string Q_NUMERO = "Veuillez entrer votre numéro de Candidat";  // no line end
inline const std::string Q_NOM = "Nom du candidat :\n";
inline const std::string Q_PRENOM = "Prénom du candidat :\n";
inline const std::string Q_MATHS = "Moyenne de maths :\n";
inline const std::string Q_FRANCAIS = "Moyenne de français :\n";
inline const std::string Q_ANGLAIS = "Moyenne d'anglais :\n";
inline const std::string Q_SPECIALITE = "Moyenne de spécialité au choix :\n";
inline const std::string Q_NB_CHOIX = "Nombre de choix :\n";
inline const std::string Q_VILLE = "Saisir le choix de la ville \n";  // a space before the line end
inline const std::string Q_DEPARTEMENT = "Saisir le choix du departement d'étude\n";
inline const std::string Q_CHOIX = Q_VILLE + Q_DEPARTEMENT;

inline const std::string Q_ETUDIANT = "Veuillez renseigner votre nom d'étudiant\n";
inline const std::string Q_CANDIDAT = "Entrer le numéro de candidat\n";
inline const std::string Q_A_MODIFIER = "Entrer le département du choix à modifier\n";
inline const std::string Q_A_SUPPRIMER = "Entrer le département du choix à supprimer\n";
inline const std::string Q_CREER = "Créer ce candidat ? (o/n)\n";
inline const std::string Q_RETIRER = "Retirer ce candidat du registre ? (o/n)\n";
inline const std::string VILLE_REFUSEE = "Ville refusée : un seul mot sans espace, comme le fichier l'enregistre\n";
inline const std::string NOM_REFUSE = "Nom refusé : un seul mot sans espace, comme le fichier l'enregistre\n";
inline const std::string REGISTRE_VIDE = "Le registre ne contient aucun candidat\n";
// candidatures, once before the first menu.
inline const std::string QUITTER = "Pour quitter, répondre 3 au menu, ou terminer la saisie (Ctrl-D).\n";
inline const std::string NUMERO_ILLISIBLE = "Numéro de candidat illisible, rien n'est modifié\n";

// candidatures, when part2.don is shared with other programs.
// A save that waits more than a second for another program's save, then
// every ten seconds.
inline const std::string ATTENTE =
    "part2.don est en cours d'enregistrement par un autre programme, attente… "
    "(Ctrl-C pour ne pas enregistrer cette modification)\n";
// The check pass, when another program saved part2.don during its run.
inline const std::string MODIFIE_PENDANT = "part2.don a été modifié pendant la vérification : fichier non réécrit\n";
// A save that found part2.don changed since the session read it.
inline const std::string RELU =
    "part2.don a été modifié par un autre programme : registre relu, modification enregistrée\n";
inline std::string nonEnregistre(const std::string& raison) {
    return "part2.don a été modifié par un autre programme : " + raison + ", modification non enregistrée\n";
}
// A register the session cannot save: said at the start (this, then a line
// end), and at entry 1 of the main menu.
inline const std::string LIENS_PHYSIQUES = "part2.don a d'autres liens physiques : un enregistrement les séparerait";
inline std::string nonEnregistrable(const std::string& raison) {
    return "part2.don ne peut pas être enregistré : " + raison;
}
inline std::string consultationSeule(const std::string& obstacle) {
    return "\n" + obstacle + " : le registre est seulement consultable\n";
}

// The line that tells what a long text kept.
inline std::string coupe(const std::string& garde) {
    return "Texte coupé à " + std::to_string(garde.size()) + " octets : « " + garde + " »\n";
}

// Up to the question of each submenu entry.
inline const std::string AJOUT = MENU + "1" + SOUS_MENU + Q_ETUDIANT;
inline const std::string MODIF = MENU + "1" + SOUS_MENU + Q_CANDIDAT;
inline const std::string SUPPR = MENU + "1" + SOUS_MENU + Q_CANDIDAT;

}  // namespace attendus
