#!/usr/bin/env bash
# cote_a_cote.sh - two builds timed side by side on the random million:
# tpart2 on all the processors, on 2 and on 1, and a candidatures change
# (one choice added on the clerk's screens and saved), each against the
# durable copy of the same file; then candidatures' first menu (start to
# its first read of standard input, traced on the main thread as in
# mesurer.sh) against the check pass's load (bench/phases of this tree),
# and the same change saved after part2.don was touched at the first menu
# (from the touch to the end) against the load plus the durable copy.
# Every timed run is on a fresh copy of the register followed by sync, the
# builds and the floors alternated.
#
#   bench/cote_a_cote.sh DOSSIER_AVANT DOSSIER_APRES [RUNS]
#
# DOSSIER_* are build directories holding tpart2 and candidatures (as
# build/release); the register comes from this tree's bench/generer.
set -euo pipefail

if (( $# < 2 )); then
    echo "usage: $0 DOSSIER_AVANT DOSSIER_APRES [RUNS]" >&2
    exit 2
fi
RACINE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=relecture.sh
source "$RACINE/bench/relecture.sh"
AVANT=$(realpath "$1")
APRES=$(realpath "$2")
RUNS=${3:-7}
GENERER=$RACINE/build/release/bench/generer
PHASES=$RACINE/build/release/bench/phases
TRAVAIL=$(mktemp -d "${TMPDIR:-/tmp}/cote-XXXXXX")
trap 'rm -rf "$TRAVAIL"' EXIT
cd "$TRAVAIL"
"$GENERER" 1000000 random 1 reference.don 2> /dev/null
"$GENERER" 1000000 sorted 1 trie.don 2> /dev/null
# The last candidate of the list whose surname no other bears, so that the
# lookup walks nearly the whole register (see mesurer.sh).
nom=$(LC_ALL=C awk 'NR == 1 { next }
    { if (etat == 0) { debut = NR; etat = 1 }
      if (NR == debut + 1) n = $0
      if (NR == debut + 4) { c = $0 + 0; fin = debut + 4 + 4 * (c > 0 ? c : 0); etat = 2 }
      if (etat == 2 && NR == fin) { noms[++k] = n; compte[n]++; etat = 0 } }
    END { for (i = k; i > 0; --i) if (compte[noms[i]] == 1) { print noms[i]; exit } }' trie.don)
printf '1\n%s\na\nParis\nDroit\n\n\nq\n0\n' "$nom" > reponses.txt  # the card, a choice added, quit

frais() {
    rm -f part2.don.tmp part2.don.verrou copy.don
    cp reference.don part2.don
    sync
}
chrono() {
    local debut=$EPOCHREALTIME
    "$@"
    local fin=$EPOCHREALTIME
    awk -v a="$debut" -v b="$fin" 'BEGIN { printf "%.6f\n", b - a }'
}
sous() { if [[ -n $PROCS ]]; then taskset -c "$PROCS" "$@"; else "$@"; fi; }
mediane() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
durable() { sous bash -c 'cat part2.don | tee copy.don > /dev/null && sync copy.don && mv copy.don part2.don'; }

# ligne LIBELLE COMMANDE_AVANT COMMANDE_APRES
ligne() {
    local libelle=$1 a=$2 b=$3
    : > a.txt
    : > b.txt
    : > d.txt
    for ((i = 0; i < RUNS; i++)); do
        frais; chrono sous bash -c "$a" >> a.txt
        frais; chrono sous bash -c "$b" >> b.txt
        frais; chrono durable >> d.txt
    done
    awk -v l="$libelle" -v a="$(mediane < a.txt)" -v b="$(mediane < b.txt)" -v d="$(mediane < d.txt)" 'BEGIN {
        printf "%-22s %8.3f %8.3f %8.3f %7.2f %7.2f %7.2f\n", l, a, b, d, a / d, b / d, b / a }'
}

# Start to the first read of standard input of candidatures in $1.
menu() {
    sous strace -ttt -e trace=execve,read -o menu.txt "$1/candidatures" < /dev/null > /dev/null
    awk '{ t = $1 } /execve\(/ && !d { d = t } / read\(0,/ && !r { r = t } END { printf "%.6f\n", r - d }' menu.txt
}
chargement() { sous "$PHASES" 2>&1 > /dev/null | awk '{ print $2 }'; }

# The first menu and the change after a reread, before and after, with the
# load and the durable copy alternated.
lignesSession() {
    local q=$1
    : > m1.txt; : > m2.txt; : > r1.txt; : > r2.txt; : > l.txt; : > d.txt
    for ((i = 0; i < RUNS; i++)); do
        frais; menu "$AVANT" >> m1.txt
        frais; menu "$APRES" >> m2.txt
        frais; chargement >> l.txt
        frais; changementRelu "$AVANT/candidatures" >> r1.txt
        frais; changementRelu "$APRES/candidatures" >> r2.txt
        frais; chrono durable >> d.txt
    done
    awk -v q="$q" -v m1="$(mediane < m1.txt)" -v m2="$(mediane < m2.txt)" -v r1="$(mediane < r1.txt)" \
        -v r2="$(mediane < r2.txt)" -v l="$(mediane < l.txt)" -v d="$(mediane < d.txt)" 'BEGIN {
        printf "%-22s %8.3f %8.3f %8.3f %7.2f %7.2f %7.2f\n", "menu, procs " q, m1, m2, l, m1 / l, m2 / l, m2 / m1
        printf "%-22s %8.3f %8.3f %8.3f %7.2f %7.2f %7.2f\n", "reread, procs " q, r1, r2, l + d, r1 / (l + d),
            r2 / (l + d), r2 / r1 }'
}

printf '%-22s %8s %8s %8s %7s %7s %7s\n' "random 1,000,000" "before s" "after s" "durab s" "b/dur" "a/dur" "a/b"
for PROCS in "" 0,1 0; do
    q=${PROCS:-all}
    ligne "tpart2, procs $q" "$AVANT/tpart2 > /dev/null" "$APRES/tpart2 > /dev/null"
    ligne "candidatures, procs $q" "$AVANT/candidatures < reponses.txt > /dev/null" \
        "$APRES/candidatures < reponses.txt > /dev/null"
done
printf '%-22s %8s %8s %8s %7s %7s %7s\n' "" "before s" "after s" "floor s" "b/flo" "a/flo" "a/b"
for PROCS in "" 0,1; do
    lignesSession "${PROCS:-all}"
done
echo "floor: the check pass's load for the menu, the load plus the durable copy for the reread"
printf 'medians of %d alternating runs; %s processors; load average %s\n' "$RUNS" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
