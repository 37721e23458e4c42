#!/bin/sh
# noms_uniques.sh - each name of a function, type or constant at namespace
# scope means one thing in the whole program: two files that define the
# same name (even each in its own unnamed namespace) are refused, since a
# reader, a debugger or the linker may take one for the other.
#
#   sh tests/noms_uniques.sh RACINE
#
# Needs Universal Ctags; skips (77) without it. Members of records and
# enumerators are scoped by their type and left out; overloads in one file
# count once. The tests' headers, linked with the same code, open no
# namespace of the programs'.
racine=${1:?usage: noms_uniques.sh RACINE}
command -v ctags >/dev/null 2>&1 || { echo "ctags absent: test skipped"; exit 77; }
ctags --version 2>/dev/null | grep -q 'Universal Ctags' || { echo "not Universal Ctags: test skipped"; exit 77; }
cd "$racine" || exit 1
doubles=$(ctags -R -x --languages=C++ --kinds-C++=fcsgtuv --extras=-q \
        --_xformat='%N|%{input}|%{scopeKind}' socle part2 guichet tpart2.cpp candidatures.cpp |
    awk -F'|' '$3 == "" || $3 == "namespace" { print $1 "|" $2 }' |
    sort -u |
    awk -F'|' '{ n[$1]++; f[$1] = f[$1] " " $2 }
        END { for (k in n) if (n[k] > 1) print k ":" f[k] }' |
    # A function declared in its header and defined in its source is one name.
    awk '{ split($0, a, ":"); m = split(a[2], g, " "); seen = ""
        for (i = 1; i <= m; i++) { b = g[i]; sub(/\.(h|cpp)$/, "", b); if (index(seen, "|" b "|") == 0) seen = seen "|" b "|" }
        if (gsub(/\|\|/, "||", seen) >= 1) print }' |
    grep -v '^main: candidatures.cpp tpart2.cpp$' | sort)
if [ -n "$doubles" ]; then
    echo "names defined in more than one file:"
    echo "$doubles"
    exit 1
fi
# The tests' headers are linked with the programs' code: a named namespace
# that both open would let a test's constant and a program's, spelt alike,
# become one symbol.
espaces() { ctags -R -x --languages=C++ --kinds-C++=n --_xformat='%N' "$@" | grep -v '^__anon' | sort -u; }
lieu=$(mktemp -d) || exit 1
espaces socle part2 guichet > "$lieu/programmes"
espaces tests > "$lieu/tests"
communs=$(comm -12 "$lieu/programmes" "$lieu/tests")
rm -rf "$lieu"
if [ -n "$communs" ]; then
    echo "namespaces opened both by the programs and by the tests:"
    echo "$communs"
    exit 1
fi
echo "every name defined once"
