#!/usr/bin/env bash
# Builds Ferrox and starts it under Wine; arguments go to ferrox.exe unchanged
# (none: install the shell integration; "/u": remove it; "/c FILE", "/d FILE" or FILE:
# open the window with that file). Without a display it runs on a virtual one (Xvfb) and
# saves a screenshot to build/screenshots/run.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target ferrox -j"$(nproc)" | grep -vE '^\[ *[0-9]+%\]' || true
exe=$root/build/win64/app/win32/ferrox.exe

# shellcheck source=wine-env.sh
. scripts/wine-env.sh
virtual=
[ -z "${DISPLAY:-}" ] && virtual=1
ferrox_wine_env "$root/build/wineprefix-run"
trap ferrox_wine_cleanup EXIT

if [ -n "$virtual" ]; then
  echo "run: no display found; running on the virtual display $DISPLAY (Xvfb)"
fi
wine64 "$exe" "$@" &
pid=$!
if [ -n "$virtual" ]; then
  sleep 4
  mkdir -p build/screenshots
  import -window root build/screenshots/run.png 2>/dev/null && echo "run: screenshot saved to build/screenshots/run.png"
fi
set +e
wait "$pid"
status=$?
echo "run: ferrox.exe ended with exit code $status"
exit "$status"
