// attributs.h - what a new version of a file keeps of the old one: its
// owner where the saver may give it, else its group, its extended
// attributes (the ACL among them) and its permission bits. Knows files,
// not what they hold.
#pragma once

#include <sys/stat.h>

enum class Garde {
    gardee,       // kept, or nothing that mattered lost
    groupePerdu,  // the group cannot be kept though it could read or write the old file
};

// Gives the new file open on `fd` the owner and group of the old file of
// stat `st`, as the save opens it. A saver that is not the owner keeps
// the group alone when it may; when it may not, and the group could read
// or write the old file, the save would lock the group out: groupePerdu.
Garde garderProprietaire(int fd, const struct stat& st);
// Then, once the new file is written (a write may clear set-id bits): the
// extended attributes of the old file `ancien`, the ACL among them, and its
// mode. Attributes of the system's own namespaces (trusted, security) that
// the saver may not set are left. False when a system call failed.
bool garderAttributsEtMode(int fd, const char* ancien, const struct stat& st);
