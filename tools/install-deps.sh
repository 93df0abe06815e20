#!/bin/sh
# Installs the Debian packages the build needs, when any is missing.
# As root it runs apt-get itself; otherwise through sudo when there is one;
# otherwise it prints the exact apt-get line to run and stops.
set -eu

PACKAGES="g++ cmake ninja-build make pkg-config libncurses-dev liblmdb-dev libgtest-dev libgmock-dev googletest libbenchmark-dev libsqlite3-dev tmux"
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES="$PACKAGES clang libclang-rt-14-dev"
fi

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing missing packages:$missing"
if [ "$(id -u)" = "0" ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "Please run as root:  apt-get update && apt-get install -y$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq $missing
