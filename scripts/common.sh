# shellcheck shell=bash
# Sourced by scripts/test, scripts/run and scripts/bench: the repository root, the packages, and the
# one configuration of build/ (g++ 12, Ninja, RelWithDebInfo, benchmarks on).
ZK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ZK_ROOT" || exit 1

# ccache (when installed) hashes paths relative to the checkout, so clones share cache hits.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ZK_ROOT}"

bash scripts/setup.sh

zk_configure_build() {
  cmake -S . -B build -G Ninja \
    -DCMAKE_C_COMPILER=gcc-12 -DCMAKE_CXX_COMPILER=g++-12 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_BUILD_TESTS=ON -DZK_BUILD_BENCH=ON >/dev/null
}
