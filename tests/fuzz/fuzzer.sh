#!/usr/bin/env bash
# fuzzer.sh - builds the loader's libFuzzer target with clang and fuzzes it
# for a bounded time, from the seed corpus in tests/fuzz/corpus.
#
#   tests/fuzz/fuzzer.sh [seconds]     (default 90)
#
# Skips, with status 0, where clang++ or its libFuzzer runtime is missing.
# New inputs go to build/fuzz/corpus, never into the tracked corpus; an
# input that breaks the property or crashes is kept in build/fuzz/trouvailles
# and the script fails. Such an input, once fixed, joins tests/fuzz/corpus
# as trouve-<what>.don so that the replay test keeps it.
set -euo pipefail

duree="${1:-90}"
racine="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$racine"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzzer.sh: clang++ absent, fuzzing skipped"
    exit 0
fi
essai="$(mktemp -d)"
trap 'rm -rf "$essai"' EXIT
cat >"$essai/t.cpp" <<'FIN'
#include <string>
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* p, unsigned long n) {
    return std::string(reinterpret_cast<const char*>(p), n).empty() ? 0 : 0;
}
FIN
if ! clang++ -fsanitize=fuzzer,address,undefined "$essai/t.cpp" -o "$essai/t" 2>/dev/null; then
    echo "fuzzer.sh: clang++ has no libFuzzer runtime (libclang-rt-14-dev), fuzzing skipped"
    exit 0
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target part2_fuzz

travail="build/fuzz/corpus"
trouvailles="build/fuzz/trouvailles"
mkdir -p "$travail" "$trouvailles"
journal="build/fuzz/fuzzer.log"
echo "fuzzer.sh: fuzzing the loader for ${duree} s"
statut=0
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
build/fuzz/tests/fuzz/part2_fuzz \
    -max_total_time="$duree" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -dict=tests/fuzz/part2.dict -artifact_prefix="$trouvailles/" -print_final_stats=1 \
    "$travail" tests/fuzz/corpus >"$journal" 2>&1 || statut=$?
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done )' "$journal" || true
if [ "$statut" -ne 0 ]; then
    tail -n 60 "$journal"
    echo "fuzzer.sh: FAILED, inputs kept in $trouvailles:"
    ls -l "$trouvailles"
    exit 1
fi
echo "fuzzer.sh: no fault found"
