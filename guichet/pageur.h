// pageur.h - a listing longer than the terminal's screen read through a
// pager, as git does: the command in $PAGER, or "less -FRX". Knows the
// terminal, the pager and the pipe to it, not what the listing says.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The words of the pager's command: `valeur` ($PAGER) cut at its blanks,
// no shell ever reading it, so that no quote, ";", "$(...)" or "*" means
// anything but itself; "less -FRX" when it is null, empty or all blanks.
std::vector<std::string> commandeDuPageur(const char* valeur);

// Has `ecrire` print a listing on the stream it is given. On standard
// output itself, byte for byte, when that is not a terminal. On a
// terminal, the listing is held back as long as it fits the screen, which
// it is then printed on; once it takes more rows than the screen has, the
// pager is started on a pipe with it, and this returns when the pager has
// ended. The pager reads the listing on its standard input and takes its
// keys from the terminal, output and errors going to the program's own.
// Meanwhile the program ignores SIGINT and SIGQUIT, which are the pager's
// (less takes Ctrl-C to stop a search), and SIGPIPE: a pager that quits
// before the end only ends the listing. A pager that cannot be started
// leaves the listing to standard output, as if none was asked for.
// `apres` is what the program prints after the listing (the menu that
// comes back, a question): a listing fits only when it fits with it.
void paginer(const std::function<void(FILE*)>& ecrire, const std::string& apres = "");
