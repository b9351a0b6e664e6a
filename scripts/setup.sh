#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and CI need. Does nothing (no apt-get, no root)
# when they are all installed already.
set -euo pipefail

# One list; add new build or CI dependencies here.
PACKAGES=(
  nlohmann-json3-dev
  libcurl4-openssl-dev
  libboost-dev
  libssl-dev
  libstb-dev
  libpng-dev
  libbullet-dev
  librecast-dev
  libsqlite3-dev
  googletest
  libgmock-dev
  libbenchmark-dev
  cmake
  ninja-build
  g++-12
  clang-14
  libclang-rt-14-dev
  clang-tidy-14
  git
  ca-certificates
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
as_root=()
if ((EUID != 0)); then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "setup: not root and no sudo; install these packages by hand: ${missing[*]}" >&2
    exit 1
  fi
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
