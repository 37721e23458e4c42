#!/usr/bin/env bash
# mesurer.sh - times tpart2 and candidatures against the floors of their I/O
# on generated registers.
#
#   bench/mesurer.sh [RUNS] [--5m]
#
# Builds the release preset, generates registers of 10,000, 100,000 and
# 1,000,000 candidates (with --5m also 5,000,000: 680 MB a file, 3.4 GB of
# disk with the copies) in random, sorted and reverse order (seed 1) under
# build/release/mesures, and for each one alternates RUNS timed runs
# (default 7) of
#   tpart2, its listing sent to /dev/null;
#   the plain floor: cat part2.don | tee copy.don > /dev/null
#   the durable floor, the same contract as tpart2's save (the new file on
#   disk before it replaces the old one):
#     cat part2.don | tee copy.don > /dev/null && sync copy.don && mv copy.don part2.don
# Each timed run starts on a fresh copy of the register followed by `sync`,
# so that no writeback of the copy runs during the timing. Rows are made
# on all the processors, then, for the 1,000,000 files, on 2 processors
# (taskset -c 0,1) and on one (taskset -c 0); the floors run under the same
# taskset as tpart2. It prints the medians, the ratios to both floors, the
# peak resident memory of tpart2 (one more run under /usr/bin/time) against
# the bytes of the records the register holds, and whether the file written
# has the expected bytes.
#
# Then candidatures on the random 1,000,000 file: from start to its first
# menu (to its first read of standard input), and a whole run that adds one
# choice to a candidate near the end of the list, prints the
# register and saves it; "change" is the second minus the first, against
# the durable floor. Then the phases of a check pass in its order
# (bench/phases: load, sort, the walk that lists and writes the new file
# unnamed, fsync, the lock, link+rename), and the disk alone: the same
# copy with dd with and without conv=fsync. Nothing here is a test: the
# figures depend on the machine and on what else runs on it (see the
# spread, max - min, beside some medians).
set -euo pipefail

RUNS=7
CINQ_MILLIONS=no
for a in "$@"; do
    case $a in
    --5m) CINQ_MILLIONS=yes ;;
    [0-9]*) RUNS=$a ;;
    *) echo "usage: bench/mesurer.sh [RUNS] [--5m]" >&2; exit 2 ;;
    esac
done
RACINE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=relecture.sh
source "$RACINE/bench/relecture.sh"
cd "$RACINE"

if [[ ! -x /usr/bin/time ]]; then
    apt-get install -y time >/dev/null
fi

cmake --preset release -DPART2_BENCH=ON >/dev/null
cmake --build --preset release --target tpart2 candidatures generer phases >/dev/null

TPART2=$RACINE/build/release/tpart2
CANDIDATURES=$RACINE/build/release/candidatures
GENERER=$RACINE/build/release/bench/generer
PHASES=$RACINE/build/release/bench/phases
DOSSIER=$RACINE/build/release/mesures
mkdir -p "$DOSSIER"
cd "$DOSSIER"
trap 'rm -f part2.don part2.don.tmp part2.don.verrou copy.don copie.don export.csv reponses.txt entree.fifo ./*.txt' EXIT

NOMBRES=(10000 100000 1000000)
[[ $CINQ_MILLIONS == yes ]] && NOMBRES+=(5000000)

# The register ORDER-COUNT.don, generated once.
registre() {
    local fichier=$1-$2.don
    if [[ ! -s $fichier || ! -s $fichier.infos ]]; then
        "$GENERER" "$2" "$1" 1 "$fichier" 2> "$fichier.infos"
    fi
    echo "$fichier"
}

# A fresh copy of the register as part2.don, written out to disk.
frais() {
    rm -f copy.don part2.don.tmp
    cp "$1" part2.don
    sync
}

# Seconds, with microseconds, taken by the command.
chrono() {
    local debut=$EPOCHREALTIME
    "$@"
    local fin=$EPOCHREALTIME
    awk -v a="$debut" -v b="$fin" 'BEGIN { printf "%.6f\n", b - a }'
}

# The median of the numbers on standard input, then their spread (max - min).
mediane() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.6f %.6f\n", m, v[NR] - v[1] }'
}

# PROCS is empty (all the processors) or a taskset list.
sous() {
    if [[ -n $PROCS ]]; then taskset -c "$PROCS" "$@"; else "$@"; fi
}
lancer_tpart2() { sous "$TPART2" > /dev/null; }
plancher_simple() { sous bash -c 'cat part2.don | tee copy.don > /dev/null'; }
# Start to the first menu: to candidatures' first read of standard input,
# when strace is there; otherwise a whole run whose input ends at once,
# which also counts freeing the register and ending the process. Prints the
# seconds. strace follows the main thread alone, which reads the menu's
# answers: following the threads too would stop the process at each of the
# hundred or so that the load starts on 15 processors (0.13-0.20 s to the
# menu against 0.12-0.14 s, the same binary).
menu_seul() {
    if command -v strace > /dev/null; then
        sous strace -ttt -e trace=execve,read -o menu.txt "$CANDIDATURES" < /dev/null > /dev/null
        awk '{ t = $1 } /execve\(/ && !d { d = t } / read\(0,/ && !r { r = t } END { printf "%.6f\n", r - d }' menu.txt
    else
        chrono sous "$CANDIDATURES" < /dev/null > /dev/null
    fi
}
exporter() { sous "$CANDIDATURES" --export export.csv > /dev/null; }
un_changement() { sous "$CANDIDATURES" < reponses.txt > /dev/null; }
plancher_durable() { sous bash -c 'cat part2.don | tee copy.don > /dev/null && sync copy.don && mv copy.don part2.don'; }

# One row: tpart2 and both floors alternated RUNS times on the register of
# ORDER and COUNT, then the peak memory and the check of the bytes written.
ligne() {
    local ordre=$1 nombre=$2 libelle=$3
    local reference octets taille
    reference=$(registre "$ordre" "$nombre")
    read -r _ _ octets < "$reference.infos"
    taille=$(stat -c %s "$reference")
    : > t.txt
    : > p.txt
    : > d.txt
    for ((i = 0; i < RUNS; i++)); do
        frais "$reference"
        chrono lancer_tpart2 >> t.txt
        frais "$reference"
        chrono plancher_simple >> p.txt
        frais "$reference"
        chrono plancher_durable >> d.txt
    done
    frais "$reference"
    sous /usr/bin/time -f %M -o rss.txt "$TPART2" > /dev/null
    # The file written from a random register is the sorted one of the
    # same seed, and the sorted one comes back unchanged.
    local verifie=-
    if [[ $ordre != reverse ]]; then
        local trie
        trie=$(registre sorted "$nombre")
        if cmp -s part2.don "$trie"; then verifie=yes; else verifie=NO; fi
    fi
    local t tb p d kio
    read -r t tb < <(mediane < t.txt)
    read -r p _ < <(mediane < p.txt)
    read -r d _ < <(mediane < d.txt)
    kio=$(tail -n 1 rss.txt)
    awk -v o="$ordre" -v n="$nombre" -v c="$libelle" -v f="$taille" -v t="$t" -v tb="$tb" -v p="$p" -v d="$d" \
        -v k="$kio" -v b="$octets" -v v="$verifie" 'BEGIN {
        printf "%-8s %9d %5s %7.1f %8.3f %6.3f %7.3f %7.3f %6.2f %6.2f %8.1f %6.2f %8.2f %5s\n",
            o, n, c, f / 1e6, t, tb, p, d, t / p, t / d, k * 1024 / 1e6, k * 1024 / b, t / n * 1e6, v }'
}

entete() {
    printf '%-8s %9s %5s %7s %8s %6s %7s %7s %6s %6s %8s %6s %8s %5s\n' \
        order candidates procs "file MB" "tpart2 s" spread "plain s" "durab s" "/plain" "/durab" \
        "peak MB" memory "us/cand" bytes
}

echo "tpart2, medians of $RUNS alternating runs (spread: max - min of tpart2's); $(nproc) processors (nproc)"
echo "records B: $(read -r _ _ o < "$(registre random 1000000).infos"; echo "$o") for the 1,000,000 files; memory = peak / records B"
entete
PROCS=
for ordre in random sorted reverse; do
    for nombre in "${NOMBRES[@]}"; do
        ligne "$ordre" "$nombre" all
    done
done
for PROCS in 0,1 0; do
    for ordre in random sorted reverse; do
        ligne "$ordre" 1000000 "$(awk -F, '{ print NF }' <<< "$PROCS")"
    done
done

# candidatures on the random million: the first menu, then one change
# saved. The candidate changed is the last of the list whose surname no
# other candidate bears (a shared one makes the menu ask for the number), so
# that its lookup walks nearly the whole register.
reference=$(registre random 1000000)
dernier=$(registre sorted 1000000)
# Blocks of the sorted file: the second line of a block is its surname.
nom=$(LC_ALL=C awk 'NR == 1 { next }
    { if (etat == 0) { debut = NR; etat = 1 }
      if (NR == debut + 1) n = $0
      if (NR == debut + 4) { c = $0 + 0; fin = debut + 4 + 4 * (c > 0 ? c : 0); etat = 2 }
      if (etat == 2 && NR == fin) { noms[++k] = n; compte[n]++; etat = 0 } }
    END { for (i = k; i > 0; --i) if (compte[noms[i]] == 1) { print noms[i]; exit } }' "$dernier")
# The clerk's screens: the search by surname opens the candidate's card,
# where a choice is added (its values left at 0), then back to the menu
# and quit.
printf '1\n%s\na\nParis\nDroit\n\n\nq\n0\n' "$nom" > reponses.txt
echo
echo "candidatures on the random 1,000,000 file (candidate changed: $nom), medians of $RUNS alternating runs"
printf '%-5s %8s %6s %8s %6s %8s %7s %7s %7s %8s %8s %10s\n' procs "menu s" spread "whole s" spread "change s" \
    "load s" "durab s" "/load" "/durab" "reread s" "/(l+durab)"
for PROCS in "" 0,1 0; do
    : > m.txt
    : > c.txt
    : > d.txt
    : > l.txt
    : > r.txt
    for ((i = 0; i < RUNS; i++)); do
        frais "$reference"
        menu_seul >> m.txt
        frais "$reference"
        chrono un_changement >> c.txt
        frais "$reference"
        chrono plancher_durable >> d.txt
        frais "$reference"
        sous "$PHASES" 2>&1 > /dev/null | awk '{ print $2 }' >> l.txt
        frais "$reference"
        changementRelu "$CANDIDATURES" >> r.txt
    done
    read -r m mb < <(mediane < m.txt)
    read -r c cb < <(mediane < c.txt)
    read -r d _ < <(mediane < d.txt)
    read -r l _ < <(mediane < l.txt)
    read -r r _ < <(mediane < r.txt)
    awk -v q="${PROCS:-all}" -v m="$m" -v mb="$mb" -v c="$c" -v cb="$cb" -v d="$d" -v l="$l" -v r="$r" 'BEGIN {
        q = q == "all" ? q : split(q, x, ",")
        printf "%-5s %8.3f %6.3f %8.3f %6.3f %8.3f %7.3f %7.3f %7.2f %8.2f %8.3f %10.2f\n", q, m, mb, c, cb, c - m, l, d, m / l,
            (c - m) / d, r, r / (l + d) }'
done
echo "menu: start to the first read of standard input; change: whole - menu; load: the check pass's (bench/phases);"
echo "reread: the same change after part2.don was touched at the first menu, from the touch to the end"
PROCS=

# The export of the random million against the check pass, both on all the
# processors, alternated: the export reads the register as the check pass
# does and writes a CSV beside it, which is removed before each run.
reference=$(registre random 1000000)
: > e.txt
: > t.txt
for ((i = 0; i < RUNS; i++)); do
    frais "$reference"
    rm -f export.csv
    sync
    chrono exporter >> e.txt
    frais "$reference"
    chrono lancer_tpart2 >> t.txt
done
rm -f export.csv
read -r e eb < <(mediane < e.txt)
read -r t _ < <(mediane < t.txt)
echo
awk -v e="$e" -v eb="$eb" -v t="$t" -v n="$RUNS" 'BEGIN {
    printf "export of the random 1,000,000 file: %.3f s (spread %.3f), check pass %.3f s: %.2fx, medians of %d alternating runs\n",
        e, eb, t, e / t, n }'

# Where the time of a check pass goes, in a fresh process each time
# (bench/phases), in the order tpart2 runs it: the load (reading and
# scanning, the sort), the one walk that prints the listing and writes the
# new file unnamed before any lock, the fsync calls (the file's, then its
# directory's after the rename), the lock taken, and the link of the new
# file and its rename over part2.don.
echo
echo "phases of the check pass on 1,000,000 candidates (bench/phases), medians of $RUNS runs, seconds"
printf '%-5s %-8s %6s %6s %6s %6s %6s %6s %11s\n' procs order load read sort walk fsync lock link+rename
for PROCS in "" 0,1 0; do
    for ordre in random sorted reverse; do
        reference=$(registre "$ordre" 1000000)
        : > ph.txt
        for ((i = 0; i < RUNS; i++)); do
            frais "$reference"
            sous "$PHASES" 2>> ph.txt > /dev/null
        done
        # Each line: "load L s (read R s, sort S s), walk W s, fsync F s, lock K s, link+rename N s".
        ligne_phases=$ordre
        for champ in 2 5 8 11 14 17 20; do
            awk -v c=$champ '{ print $c }' ph.txt > c.txt
            read -r v _ < <(mediane < c.txt)
            ligne_phases+=" $v"
        done
        awk -v q="${PROCS:-all}" -v l="$ligne_phases" 'BEGIN {
            q = q == "all" ? q : split(q, x, ",")
            split(l, v, " ")
            printf "%-5s %-8s %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %11.3f\n", q, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8] }'
    done
done
PROCS=

# The disk alone: the same bytes copied with dd, with and without fsync.
reference=$(registre random 1000000)
: > sans.txt
: > avec.txt
for ((i = 0; i < RUNS; i++)); do
    rm -f copie.don
    sync
    chrono dd if="$reference" of=copie.don bs=1M status=none >> sans.txt
    rm -f copie.don
    sync
    chrono dd if="$reference" of=copie.don bs=1M conv=fsync status=none >> avec.txt
done
read -r s _ < <(mediane < sans.txt)
read -r a _ < <(mediane < avec.txt)
awk -v s="$s" -v a="$a" -v f="$(stat -c %s "$reference")" 'BEGIN {
    printf "copy of the 1,000,000 file with dd: %.3f s, with fsync %.3f s: the disk takes %.0f MB/s\n", s, a, f / 1e6 / (a - s) }'
printf 'medians of %d alternating runs; %s processors (nproc); load average %s\n' "$RUNS" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"

# The register shown by the screens (entry 3) to a pipe, against the check
# pass's whole run (which loads, lists and writes it back), alternated on
# all the processors; then a search and a course's list, beyond the start
# to the first menu.
afficher() { printf '3\n0\n' | sous "$CANDIDATURES" | cat > /dev/null; }
chercher() { printf '1\nmar\n\n0\n' | sous "$CANDIDATURES" > /dev/null; }
formation() { printf '4\nLyon\nInformatique\n0\n' | sous "$CANDIDATURES" > /dev/null; }
quitter() { printf '0\n' | sous "$CANDIDATURES" > /dev/null; }
: > a.txt
: > t.txt
: > s.txt
: > f.txt
: > q.txt
for ((i = 0; i < RUNS; i++)); do
    frais "$reference"
    chrono afficher >> a.txt
    frais "$reference"
    chrono lancer_tpart2 >> t.txt
    frais "$reference"
    chrono chercher >> s.txt
    frais "$reference"
    chrono formation >> f.txt
    frais "$reference"
    chrono quitter >> q.txt
done
read -r a ab < <(mediane < a.txt)
read -r t _ < <(mediane < t.txt)
read -r s _ < <(mediane < s.txt)
read -r f _ < <(mediane < f.txt)
read -r q _ < <(mediane < q.txt)
awk -v a="$a" -v ab="$ab" -v t="$t" -v s="$s" -v f="$f" -v q="$q" -v n="$RUNS" 'BEGIN {
    printf "display of the random 1,000,000 file to a pipe: %.3f s (spread %.3f), check pass %.3f s: %.2fx\n", a, ab, t, a / t
    printf "search \"mar\": %.3f s beyond the start and quit; course Lyon, Informatique: %.3f s; medians of %d runs\n",
        s - q, f - q, n }'
