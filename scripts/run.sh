#!/usr/bin/env bash
# Builds Ferrox and starts it under Wine.
#   bash scripts/run.sh            opens the window with a sample file in its list
#   bash scripts/run.sh ARGS...    passes ARGS to ferrox.exe unchanged: none after "--"
#                                  installs the Explorer integration, "/u" removes it,
#                                  "/c FILE", "/d FILE" or FILE open the window with FILE
# Without a display it runs on a virtual one (Xvfb), saves a screenshot to
# build/screenshots/run.png after a few seconds and then ends the program, since nobody
# can work with a window there.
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

if [ $# -eq 0 ]; then
  mkdir -p build/run
  sample=build/run/Пример.txt
  printf 'Ferrox: пример документа для шифрования.\r\n%.0s' $(seq 20) > "$sample"
  set -- "Z:$(realpath "$sample" | tr / '\\')"
  echo "run: opening the window with the sample file $sample"
elif [ "$1" = "--" ]; then
  shift
fi

[ -n "$virtual" ] && echo "run: no display found; running on the virtual display $DISPLAY (Xvfb)"
wine64 "$exe" "$@" &
pid=$!
if [ -n "$virtual" ]; then
  sleep 4
  mkdir -p build/screenshots
  if import -window root build/screenshots/run.png 2>/dev/null; then
    echo "run: screenshot saved to build/screenshots/run.png"
  fi
  echo "run: ending the program (nobody can use a window on a virtual display)"
  wineserver -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit 0
fi
set +e
wait "$pid"
status=$?
echo "run: ferrox.exe ended with exit code $status"
exit "$status"
