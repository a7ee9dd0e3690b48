#!/usr/bin/env bash
# Runs a Windows program under wine64 (CTest's emulator for the Windows builds). The
# test script sets the display and the prefix; by hand, a prefix under the build tree
# is made on first use.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  # shellcheck source=wine-env.sh
  . "$here/wine-env.sh"
  ferrox_wine_env "${WINEPREFIX:-$here/../build/wineprefix-manual}"
  trap ferrox_wine_cleanup EXIT
  wine64 "$@"
  exit $?
fi
export PATH="/usr/lib/wine:$PATH" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine64 "$@"
