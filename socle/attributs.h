// attributs.h - what a new version of a file keeps of the old one: its
// owner where the saver may give it, else its group, its extended
// attributes (the ACL among them) and its permission bits. Knows files,
// not what they hold.
#pragma once

#include <cstddef>
#include <sys/stat.h>

enum class Garde {
    gardee,       // kept, or nothing that mattered lost
    groupePerdu,  // the group cannot be kept though it could read or write the old file
    proprietairePerdu,  // the owner cannot be kept, and would no longer read or write what they could
};

// Gives the new file open on `fd` the owner and group of the old file of
// stat `st`, as the save opens it. A saver that is not the owner keeps
// the group alone when it may; when it may not, and the group could read
// or write the old file, the save would lock the group out: groupePerdu.
// Then, the owner given up (only root may give a file away), the new
// file is the saver's: when the old owner, judged by the group bits if
// they are in the new file's group and by the others' bits if not, would
// lose reading or writing, proprietairePerdu. An ACL entry naming them is
// not counted: the refusal errs on the side of the owner.
Garde garderProprietaire(int fd, const struct stat& st);
// What garderProprietaire would say of an old file of stat `st`, told
// before any file is made, from the saver's privilege and groups: for a
// session, which says at its start that its saves would be refused.
Garde gardePrevue(const struct stat& st);
// Then, once the new file is written (a write may clear set-id bits): the
// extended attributes of the old file `ancien`, the ACL among them, and its
// mode. Attributes of the system's own namespaces (trusted, security) that
// the saver may not set are left. False when a system call failed.
bool garderAttributsEtMode(int fd, const char* ancien, const struct stat& st);

// The name of the user `uid`, or its number when it has none, into `nom`
// of `taille` bytes: for the line that says whose file it is.
void nommerUtilisateur(uid_t uid, char* nom, size_t taille);
