# relecture.sh - sourced by the benchmarks that time a change saved after
# another program changed part2.don. The caller defines `sous`, which runs
# a command as its table's processors allow, and writes the session's
# answers in reponses.txt.

# The change of reponses.txt made by the candidatures $1, part2.don touched
# once the session shows its first menu: the session reads the register
# again, then saves. Prints the seconds from the touch to the end of the
# session.
changementRelu() {
    rm -f entree.fifo sortie.txt
    mkfifo entree.fifo
    sous "$1" < entree.fifo > sortie.txt &
    local pid=$!
    exec 7> entree.fifo
    until grep -q '^0 Quitter' sortie.txt 2> /dev/null; do sleep 0.005; done
    local debut=$EPOCHREALTIME
    touch part2.don
    cat reponses.txt >&7
    exec 7>&-
    wait "$pid"
    local fin=$EPOCHREALTIME
    rm -f entree.fifo
    awk -v a="$debut" -v b="$fin" 'BEGIN { printf "%.6f\n", b - a }'
}
