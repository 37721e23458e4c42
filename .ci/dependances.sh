#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
paquets=()
command -v cmake >/dev/null || paquets+=(cmake)
command -v ninja >/dev/null || paquets+=(ninja-build)
command -v g++ >/dev/null || paquets+=(g++)
command -v tmux >/dev/null || paquets+=(tmux)
# The test of the manual pages renders them.
command -v groff >/dev/null || paquets+=(groff)
command -v man >/dev/null || paquets+=(man-db)
[ -e /usr/include/gtest/gtest.h ] || paquets+=(libgtest-dev libgmock-dev)
[ -e /usr/include/benchmark/benchmark.h ] || paquets+=(libbenchmark-dev)
# The screens' French order and searches: ICU's collator.
[ -e /usr/include/unicode/ucol.h ] || paquets+=(libicu-dev)
# The test that each name is defined once reads the code with Universal Ctags.
command -v ctags >/dev/null || paquets+=(universal-ctags)
# The sanitizers' runtimes (g++ comes with them on Debian; a bare one may not).
compgen -G '/usr/lib/x86_64-linux-gnu/libasan.so.*' >/dev/null || paquets+=(libasan8)
compgen -G '/usr/lib/x86_64-linux-gnu/libtsan.so.*' >/dev/null || paquets+=(libtsan2)
compgen -G '/usr/lib/x86_64-linux-gnu/libubsan.so.*' >/dev/null || paquets+=(libubsan1)
# The fuzzer of the loader: clang and its libFuzzer runtime.
command -v clang++ >/dev/null || paquets+=(clang)
compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null || paquets+=(libclang-rt-14-dev)
if [ ${#paquets[@]} -gt 0 ]; then
  echo "installing: ${paquets[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # The fuzzer is optional: a machine without those packages still builds and tests.
  apt-get update -qq || true
  apt-get install -y -qq "${paquets[@]}" || echo "could not install: ${paquets[*]}"
fi
