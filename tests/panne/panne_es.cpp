// panne_es.cpp - preloaded into tpart2 by the write-failure test
// (LD_PRELOAD): makes one system call of the save misbehave, as a disk or a
// network file system can, on the temporary file beside part2.don. The call
// is named by PART2_PANNE_ES:
//   write, fchmod, fsync, close, rename   fails with EIO (close still closes)
//   write-court                           every write takes half the bytes offered
//   write-eintr                           the first write is interrupted (EINTR)
// (write and writev are one call here: "write" is either.)
//   fdatasync                             a flush while the file is written fails
//                                         with EIO, once, as the kernel reports a
//                                         failed write-back; writes are slowed so
//                                         that the flush comes before the end
//   fsync-dossier                         nothing fails: the fsync of the directory
//                                         of a file renamed from its temporary file,
//                                         once the rename is done, is said
//   rename-lent                           nothing fails: a rename from a temporary
//                                         file waits 300 ms first, so that a test
//                                         can catch the run between its temporary
//                                         file's name and its rename
// The temporary file is the one made with O_CREAT at a name ending in
// ".tmp", or one made unnamed (O_TMPFILE) in a directory.
// PART2_PANNE_SANS_NOM, besides, takes away for the whole run what an
// unnamed temporary file needs, as some systems lack it:
//   o_tmpfile                             every open with O_TMPFILE fails
//                                         with EOPNOTSUPP, as on a file
//                                         system without unnamed files
//   lien                                  every link of an unnamed file (by
//                                         its descriptor, or through
//                                         /proc/self/fd) fails with ENOENT,
//                                         as without the capability and /proc
// When the misbehaviour happens, one line on standard error says so (a
// refusal of PART2_PANNE_SANS_NOM on its first time).
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

namespace {

int fdTemporaire = -1;  // the temporary file of the save, once open
bool faite = false;     // a one-time failure has happened
// The directory of the last file that a rename from a temporary file made.
bool renomme = false;
dev_t dossierPeripherique = 0;
ino_t dossierInode = 0;

const char* mode() {
    const char* m = getenv("PART2_PANNE_ES");
    return m != nullptr ? m : "";
}

bool refus(const char* quoi) {
    const char* m = getenv("PART2_PANNE_SANS_NOM");
    return m != nullptr && strcmp(m, quoi) == 0;
}

bool refusDit = false;  // the refusal of PART2_PANNE_SANS_NOM has been said

bool finitParTmp(const char* chemin) {
    size_t n = strlen(chemin);
    return n > 4 && strcmp(chemin + n - 4, ".tmp") == 0;
}

void dire(const char* appel) {
    char ligne[128];
    snprintf(ligne, sizeof ligne, "panne_es: %s\n", appel);
    (void)!::write(2, ligne, strlen(ligne));
}

// Whether the call `appel` on the temporary file must fail now.
bool echouer(const char* appel) {
    if (faite || strcmp(mode(), appel) != 0) return false;
    faite = true;
    dire(appel);
    errno = EIO;
    return true;
}

template <class F>
F suivant(const char* nom) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nom));
}

// Says the refusal `quoi` on its first time and fails with `raison`.
int refuser(const char* quoi, int raison) {
    if (!refusDit) {
        refusDit = true;
        char ligne[64];
        snprintf(ligne, sizeof ligne, "refus %s", quoi);
        dire(ligne);
    }
    errno = raison;
    return -1;
}

int ouvrir(const char* symbole, const char* chemin, int drapeaux, va_list args) {
    const bool sansNom = (drapeaux & O_TMPFILE) == O_TMPFILE;
    mode_t droits = (drapeaux & O_CREAT) != 0 || sansNom ? static_cast<mode_t>(va_arg(args, int)) : 0;
    if (sansNom && refus("o_tmpfile")) return refuser("o_tmpfile", EOPNOTSUPP);
    int fd = suivant<int (*)(const char*, int, ...)>(symbole)(chemin, drapeaux, droits);
    if (fd >= 0 && (((drapeaux & O_CREAT) != 0 && finitParTmp(chemin)) || sansNom)) fdTemporaire = fd;
    return fd;
}

// What a write of `n` bytes on the temporary file does in the mode set:
// -1 (errno set) when it must fail, otherwise how many bytes it may take.
ssize_t essayerEcriture(size_t n) {
    if (echouer("write")) return -1;
    if (strcmp(mode(), "write-eintr") == 0 && !faite) {
        faite = true;
        dire("write-eintr");
        errno = EINTR;
        return -1;
    }
    if (strcmp(mode(), "fdatasync") == 0) {
        const timespec pause{0, 1000000};  // 1 ms: the flushing thread looks every 2 ms
        nanosleep(&pause, nullptr);
    }
    if (strcmp(mode(), "write-court") == 0 && n > 1) {
        if (!faite) dire("write-court");
        faite = true;
        n /= 2;
    }
    return static_cast<ssize_t>(n);
}

// After a rename from a temporary file onto `vers`: its directory, whose
// fsync must follow.
void noterRenommage(const char* vers) {
    if (strcmp(mode(), "fsync-dossier") != 0) return;
    char dossier[4096];
    snprintf(dossier, sizeof dossier, "%s", vers);
    char* barre = strrchr(dossier, '/');
    if (barre == dossier) barre[1] = '\0';
    else if (barre != nullptr) *barre = '\0';
    else snprintf(dossier, sizeof dossier, ".");
    struct stat st;
    if (stat(dossier, &st) != 0) return;
    renomme = true;
    dossierPeripherique = st.st_dev;
    dossierInode = st.st_ino;
}

// Whether `fd` is the directory of the last rename, once it is done.
bool dossierRenomme(int fd) {
    struct stat st;
    return renomme && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == dossierPeripherique &&
           st.st_ino == dossierInode;
}

// Before a rename from a temporary file, in the mode rename-lent.
void ralentirRenommage(const char* de) {
    if (!finitParTmp(de) || strcmp(mode(), "rename-lent") != 0) return;
    if (!faite) dire("rename-lent");
    faite = true;
    const timespec pause{0, 300 * 1000000};
    nanosleep(&pause, nullptr);
}

}  // namespace

extern "C" {

int open(const char* chemin, int drapeaux, ...) {
    va_list args;
    va_start(args, drapeaux);
    int fd = ouvrir("open", chemin, drapeaux, args);
    va_end(args);
    return fd;
}

int open64(const char* chemin, int drapeaux, ...) {
    va_list args;
    va_start(args, drapeaux);
    int fd = ouvrir("open64", chemin, drapeaux, args);
    va_end(args);
    return fd;
}

ssize_t write(int fd, const void* octets, size_t n) {
    static auto vrai = suivant<ssize_t (*)(int, const void*, size_t)>("write");
    if (fd == fdTemporaire) {
        const ssize_t permis = essayerEcriture(n);
        if (permis < 0) return -1;
        n = static_cast<size_t>(permis);
    }
    return vrai(fd, octets, n);
}

ssize_t writev(int fd, const iovec* morceaux, int nombre) {
    static auto vrai = suivant<ssize_t (*)(int, const iovec*, int)>("writev");
    if (fd != fdTemporaire) return vrai(fd, morceaux, nombre);
    size_t total = 0;
    for (int i = 0; i < nombre; ++i) total += morceaux[i].iov_len;
    ssize_t permis = essayerEcriture(total);
    if (permis < 0) return -1;
    // The first pieces, up to what is permitted.
    int k = 0;
    iovec coupes[1024];
    for (; k < nombre && k < 1024 && permis > 0; ++k) {
        coupes[k] = morceaux[k];
        if (coupes[k].iov_len > static_cast<size_t>(permis)) coupes[k].iov_len = static_cast<size_t>(permis);
        permis -= static_cast<ssize_t>(coupes[k].iov_len);
    }
    return vrai(fd, coupes, k);
}

int fchmod(int fd, mode_t droits) {
    if (fd == fdTemporaire && echouer("fchmod")) return -1;
    return suivant<int (*)(int, mode_t)>("fchmod")(fd, droits);
}

int fsync(int fd) {
    if (fd == fdTemporaire && echouer("fsync")) return -1;
    const int r = suivant<int (*)(int)>("fsync")(fd);
    if (r == 0 && dossierRenomme(fd)) {
        renomme = false;
        dire("fsync-dossier");
    }
    return r;
}

int fdatasync(int fd) {
    if (fd == fdTemporaire && echouer("fdatasync")) return -1;
    return suivant<int (*)(int)>("fdatasync")(fd);
}

int close(int fd) {
    int r = suivant<int (*)(int)>("close")(fd);
    if (fd == fdTemporaire) {
        fdTemporaire = -1;
        if (echouer("close")) return -1;
    }
    return r;
}

int rename(const char* de, const char* vers) {
    if (finitParTmp(de) && echouer("rename")) return -1;
    ralentirRenommage(de);
    const int r = suivant<int (*)(const char*, const char*)>("rename")(de, vers);
    if (r == 0 && finitParTmp(de)) noterRenommage(vers);
    return r;
}

int linkat(int dde, const char* de, int dvers, const char* vers, int drapeaux) {
    const bool parDescripteur = (drapeaux & AT_EMPTY_PATH) != 0 && de[0] == '\0';
    if ((parDescripteur || strncmp(de, "/proc/self/fd/", 14) == 0) && refus("lien"))
        return refuser("lien", ENOENT);
    return suivant<int (*)(int, const char*, int, const char*, int)>("linkat")(dde, de, dvers, vers, drapeaux);
}

int renameat2(int dde, const char* de, int dvers, const char* vers, unsigned drapeaux) {
    if (finitParTmp(de) && echouer("rename")) return -1;
    ralentirRenommage(de);
    const int r = suivant<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(dde, de, dvers, vers,
                                                                                         drapeaux);
    if (r == 0 && finitParTmp(de)) noterRenommage(vers);
    return r;
}

}  // extern "C"
