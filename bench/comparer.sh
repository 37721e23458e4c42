#!/usr/bin/env bash
# comparer.sh - checks that two builds of tpart2 behave alike, byte for byte.
#
#   bench/comparer.sh TPART2_AVANT TPART2_APRES [GENERER]
#
# Runs both programs on the same files and compares their standard output,
# the part2.don they leave and their exit status: the registers of bench/
# generer (10,000 and 1,000,000 candidates, random, sorted and reverse
# order, seed 1) with PART2_PROCESSEURS at 1, 2 and 8, and every file of
# the fuzz corpus at 1 and 8. For a change meant to move code only. Prints
# a line a case and exits 1 when any differs.
set -u

if (( $# < 2 )); then
    echo "usage: $0 TPART2_AVANT TPART2_APRES [GENERER]" >&2
    exit 2
fi
RACINE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
AVANT=$(realpath "$1")
APRES=$(realpath "$2")
GENERER=${3:-$RACINE/build/release/bench/generer}
TRAVAIL=$(mktemp -d "${TMPDIR:-/tmp}/comparer-XXXXXX")
trap 'rm -rf "$TRAVAIL"' EXIT
mkdir -p "$TRAVAIL/avant" "$TRAVAIL/apres" "$TRAVAIL/registres"

cas=0
differents=0

# lancer DOSSIER PROGRAMME FICHIER PROCESSEURS
lancer() {
    rm -f "$1/part2.don"
    cp "$3" "$1/part2.don"
    (cd "$1" && PART2_PROCESSEURS=$4 timeout 300 "$2" > sortie; echo $? > statut)
}

# comparer NOM FICHIER PROCESSEURS
comparer() {
    local f ok=1
    cas=$((cas + 1))
    lancer "$TRAVAIL/avant" "$AVANT" "$2" "$3"
    lancer "$TRAVAIL/apres" "$APRES" "$2" "$3"
    for f in sortie part2.don statut; do
        if ! cmp -s "$TRAVAIL/avant/$f" "$TRAVAIL/apres/$f"; then
            ok=0
            echo "DIFFERENT $1 PART2_PROCESSEURS=$3: $f"
        fi
    done
    if (( ok )); then
        echo "same      $1 PART2_PROCESSEURS=$3: status $(cat "$TRAVAIL/apres/statut")," \
             "$(stat -c %s "$TRAVAIL/apres/sortie") bytes out, $(stat -c %s "$TRAVAIL/apres/part2.don") bytes of file"
    else
        differents=$((differents + 1))
    fi
}

for ordre in random sorted reverse; do
    for nombre in 10000 1000000; do
        registre=$TRAVAIL/registres/$ordre-$nombre.don
        "$GENERER" "$nombre" "$ordre" 1 "$registre" 2> /dev/null
        for p in 1 2 8; do comparer "$ordre-$nombre" "$registre" "$p"; done
        rm -f "$registre"
    done
done
for fichier in "$RACINE"/tests/fuzz/corpus/*; do
    for p in 1 8; do comparer "corpus/$(basename "$fichier")" "$fichier" "$p"; done
done
echo "$cas cases, $differents different"
(( differents == 0 ))
