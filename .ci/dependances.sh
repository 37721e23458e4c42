#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
paquets=()
command -v cmake >/dev/null || paquets+=(cmake)
command -v ninja >/dev/null || paquets+=(ninja-build)
command -v g++ >/dev/null || paquets+=(g++)
command -v tmux >/dev/null || paquets+=(tmux)
[ -e /usr/include/gtest/gtest.h ] || paquets+=(libgtest-dev libgmock-dev)
[ -e /usr/include/benchmark/benchmark.h ] || paquets+=(libbenchmark-dev)
if [ ${#paquets[@]} -gt 0 ]; then
  echo "installing: ${paquets[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${paquets[@]}"
fi
