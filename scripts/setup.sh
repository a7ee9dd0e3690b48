#!/usr/bin/env bash
# Installs what building and testing Ferrox needs on Debian 12, when it is missing.
# Where the kernel runs 32-bit programs it also adds Debian's i386 architecture for the
# 32-bit Wine libraries (the i686 ferrox.exe is tested with them) and Google Benchmark.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(
  cmake make g++ gcc-multilib g++-multilib googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  wine64 xvfb x11-utils imagemagick openssl python3 libxxhash-dev
  clang libclang-rt-14-dev
  libcli11-dev gettext python3-pexpect dpkg-dev file age zip
)
packages_i386=(wine32:i386 libbenchmark-dev:i386)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing_from() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

install_packages() {
  echo "setup: installing $*"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

mapfile -t missing < <(missing_from "${packages[@]}")
if ((${#missing[@]})); then install_packages "${missing[@]}"; fi

# shellcheck source=kernel-32bit.sh
. "$here/kernel-32bit.sh"
if ferrox_kernel_runs_32bit; then
  mapfile -t missing < <(missing_from "${packages_i386[@]}")
  if ((${#missing[@]})); then
    dpkg --print-foreign-architectures | grep -qx i386 || "${sudo_cmd[@]}" dpkg --add-architecture i386
    install_packages "${missing[@]}"
  fi
else
  echo "setup: this kernel runs no 32-bit programs; the i386 packages (${packages_i386[*]}) are not needed"
fi
