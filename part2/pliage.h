// pliage.h - names compared as a clerk types them, and courses as the
// register tells them apart: case, the common accented Latin letters and
// the kind of space left aside.
#pragma once

#include <string>

// `texte` (UTF-8) folded: ASCII upper case to lower case; the accented
// letters of Latin-1 to their base letter (é è ê ë to e, ç to c, æ to ae,
// œ to oe, ß to ss, ...), upper case too; the no-break space and white
// space to a plain space, a run of them to one. Other bytes stay as they are.
std::string plier(const char* texte);

// Whether the folded `texte` begins with `debut`, already folded.
bool commencePar(const std::string& texte, const std::string& debut);
