// curseur.h - the state of a reader of bytes (lecteur.h) and the two steps
// that every directive and every fast path (lecteur_rapide.h) takes: one
// byte taken, white space told apart. Below both, so that neither needs
// the other's header.
#pragma once

#include <cstddef>
#include <cstdio>
#include <sys/types.h>

// A reader over a stream. In block mode it reads ahead in large blocks and
// so owns the rest of the stream; in byte mode it takes one byte at a time
// and gives the byte it looked at but did not take back when it is closed,
// so the stream can be shared with other readers (the console, `lireC`).
// Over a file descriptor it reads blocks at its own offset, so that several
// readers can go through one file at once.
struct Lecteur {
    FILE* flux = nullptr;
    int fd = -1;                      // with no stream: the file read, at `position`
    off_t position = 0;               // offset of the byte after the bytes at hand
    bool parBlocs = false;
    unsigned char* tampon = nullptr;  // block mode: malloc'd read-ahead buffer
    size_t capacite = 0;
    const unsigned char* cur = nullptr;  // next byte not yet taken
    const unsigned char* fin = nullptr;  // end of the bytes at hand
    unsigned char octet = 0;             // byte mode: the byte at hand
    long ligne = 1;                      // line of the next byte, from 1
    bool erreurES = false;               // the stream reported an error (not its end)
    int erreurSysteme = 0;               // its errno
    // A reader of a console's answers (byte mode): what no answer typed
    // there holds ends the reading, as the end of input would, so that no
    // input can keep a dialogue turning for ever.
    bool console = false;
    bool octetNul = false;               // a zero byte was met
    bool ligneTropLongue = false;        // a line went past LIGNE_MAX bytes
    size_t surLaLigne = 0;               // bytes taken since the last line feed
};

// The longest line a reader of a console takes.
constexpr size_t LIGNE_MAX = size_t{64} << 10;

// Takes the byte at hand (the one that `regarder` returned, not -1).
inline void prendre(Lecteur& l) {
    if (*l.cur == '\n') ++l.ligne;
    ++l.cur;
}

// Space, or one of \t \n \v \f \r, which are the codes 9 to 13.
inline bool estBlanc(int c) {
    return c == ' ' || static_cast<unsigned>(c - '\t') <= '\r' - '\t';
}
