#!/usr/bin/env bash
# mesurer.sh - times tpart2 against the floor of its I/O on generated registers.
#
#   bench/mesurer.sh [RUNS]
#
# Builds the release preset, generates registers of 10,000, 100,000 and
# 1,000,000 candidates in random, sorted and reverse order (seed 1) under
# build/release/mesures, then for each one alternates RUNS timed runs
# (default 5) of
#   tpart2, its listing sent to /dev/null, on a fresh copy of the register;
#   the floor: cat part2.don | tee copy.don > /dev/null
# and prints the medians, the ratio, the peak resident memory of tpart2
# (one more run under /usr/bin/time) against the bytes of the records the
# register holds, and whether the file written has the expected bytes.
# Then the cost of fsync on the 1,000,000 file: the same
# copy with dd, with and without conv=fsync, and, when strace is there, the
# fsync and the rename inside tpart2; and the time of the load against
# that of the listing and save (bench/phases). Nothing here is a test: the
# figures depend on the machine and on what else runs on it.
set -euo pipefail

RUNS=${1:-5}
RACINE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$RACINE"

if [[ ! -x /usr/bin/time ]]; then
    apt-get install -y time >/dev/null
fi

cmake --preset release -DPART2_BENCH=ON >/dev/null
cmake --build --preset release --target tpart2 generer phases >/dev/null

TPART2=$RACINE/build/release/tpart2
GENERER=$RACINE/build/release/bench/generer
DOSSIER=$RACINE/build/release/mesures
mkdir -p "$DOSSIER"
cd "$DOSSIER"

# Seconds, with microseconds, taken by the command.
chrono() {
    local debut=$EPOCHREALTIME
    "$@"
    local fin=$EPOCHREALTIME
    awk -v a="$debut" -v b="$fin" 'BEGIN { printf "%.6f\n", b - a }'
}

mediane() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

lancer_tpart2() { "$TPART2" > /dev/null; }
lancer_plancher() { cat part2.don | tee copy.don > /dev/null; }

printf '%-8s %10s %8s %9s %8s %6s %8s %12s %7s %9s %6s\n' \
    order candidates "file MB" "tpart2 s" "floor s" ratio "peak MB" "records B" "memory" "us/cand." "bytes"
for ordre in random sorted reverse; do
    for nombre in 10000 100000 1000000; do
        reference=$ordre-$nombre.don
        if [[ ! -s $reference || ! -s $reference.infos ]]; then
            "$GENERER" "$nombre" "$ordre" 1 "$reference" 2> "$reference.infos"
        fi
        read -r _ _ octets < "$reference.infos"
        taille=$(stat -c %s "$reference")
        : > t.txt
        : > p.txt
        for ((i = 0; i < RUNS; i++)); do
            cp "$reference" part2.don
            chrono lancer_tpart2 >> t.txt
            cp "$reference" part2.don
            chrono lancer_plancher >> p.txt
        done
        cp "$reference" part2.don
        /usr/bin/time -f %M -o rss.txt "$TPART2" > /dev/null
        # The file written from a random register is the sorted one of the
        # same seed, and the sorted one comes back unchanged.
        verifie=-
        if [[ $ordre != reverse ]]; then
            trie=sorted-$nombre.don
            [[ -s $trie ]] || "$GENERER" "$nombre" sorted 1 "$trie" 2> "$trie.infos"
            if cmp -s part2.don "$trie"; then verifie=yes; else verifie=NO; fi
        fi
        t=$(mediane < t.txt)
        p=$(mediane < p.txt)
        kio=$(tail -n 1 rss.txt)
        awk -v o="$ordre" -v n="$nombre" -v f="$taille" -v t="$t" -v p="$p" -v k="$kio" -v b="$octets" -v v="$verifie" 'BEGIN {
            printf "%-8s %10d %8.1f %9.3f %8.3f %6.2f %8.1f %12d %7.2f %9.2f %6s\n",
                o, n, f / 1e6, t, p, t / p, k * 1024 / 1e6, b, k * 1024 / b, t / n * 1e6, v }'
    done
done

# The same run held to one thread (PART2_PROCESSEURS=1), against the same
# floor, alternating: what the threads buy.
reference=random-1000000.don
: > t.txt
: > p.txt
for ((i = 0; i < RUNS; i++)); do
    cp "$reference" part2.don
    PART2_PROCESSEURS=1 chrono lancer_tpart2 >> t.txt
    cp "$reference" part2.don
    chrono lancer_plancher >> p.txt
done
awk -v t="$(mediane < t.txt)" -v p="$(mediane < p.txt)" -v c="$(nproc)" 'BEGIN {
    printf "\nrandom 1,000,000 on one thread: %.3f s against a floor of %.3f s, ratio %.2f (above: %d threads, the processors up to 8)\n",
        t, p, t / p, c < 8 ? c : 8 }'

# Where the time of a run goes: the load, then the listing and the save in
# one walk, in a fresh process each time.
PHASES=$RACINE/build/release/bench/phases
echo
for ordre in random sorted reverse; do
    reference=$ordre-1000000.don
    : > c.txt
    : > e.txt
    for ((i = 0; i < RUNS; i++)); do
        cp "$reference" part2.don
        "$PHASES" 2>&1 >/dev/null | awk '{ print $2 >> "c.txt"; print $7 >> "e.txt" }'
    done
    awk -v o="$ordre" -v c="$(mediane < c.txt)" -v e="$(mediane < e.txt)" 'BEGIN {
        printf "%-8s 1,000,000: load %.3f s, listing and save %.3f s\n", o, c, e }'
done
if command -v strace >/dev/null; then
    : > s.txt
    : > r.txt
    for ((i = 0; i < RUNS; i++)); do
        cp random-1000000.don part2.don
        strace -T -e trace=fsync,rename "$TPART2" 2>&1 >/dev/null |
            awk -F'<' '/^fsync/ && !f { f = 1; sub(/>.*/, "", $2); print $2 >> "s.txt" }
                       /^rename/ { sub(/>.*/, "", $2); print $2 >> "r.txt" }'
    done
    awk -v s="$(mediane < s.txt)" -v r="$(mediane < r.txt)" 'BEGIN {
        printf "inside tpart2 on the random 1,000,000 file: fsync %.3f s, rename over the old file %.3f s\n", s, r }'
fi

# fsync: what Save pays for a new file that is on disk before it replaces
# the old one, and the floor does not.
reference=random-1000000.don
: > sans.txt
: > avec.txt
for ((i = 0; i < RUNS; i++)); do
    chrono dd if="$reference" of=copie.don bs=1M status=none >> sans.txt
    chrono dd if="$reference" of=copie.don bs=1M conv=fsync status=none >> avec.txt
done
awk -v s="$(mediane < sans.txt)" -v a="$(mediane < avec.txt)" 'BEGIN {
    printf "\ncopy of the 1,000,000 file with dd: %.3f s, with fsync %.3f s: fsync costs %.3f s\n", s, a, a - s }'
printf 'medians of %d alternating runs; %s cores (nproc)\n' "$RUNS" "$(nproc)"
rm -f part2.don copy.don copie.don t.txt p.txt rss.txt sans.txt avec.txt c.txt e.txt s.txt r.txt
