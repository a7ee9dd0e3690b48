#!/usr/bin/env bash
# Sourced by the run and test scripts: a display and a Wine prefix for Windows programs.
#   ferrox_wine_env PREFIX_DIR [fresh]
# Exports WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, DISPLAY and PATH; starts Xvfb when no
# display is set (FERROX_XVFB_PID holds its PID) and creates the prefix once.

export PATH="/usr/lib/wine:$PATH"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

ferrox_start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    FERROX_XVFB_PID=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if kill -0 "$FERROX_XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
  done
  echo "wine-env: could not start Xvfb" >&2
  return 1
}

ferrox_wine_env() {
  local prefix=$1 fresh=${2:-}
  if [ -z "${DISPLAY:-}" ]; then
    ferrox_start_xvfb
    FERROX_STARTED_XVFB=1
  fi
  if [ -n "$fresh" ] && [ -d "$prefix" ]; then
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
  fi
  export WINEPREFIX=$prefix
  if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    wine64 wineboot -i >/dev/null 2>&1
    # Without a window manager Wine waits about 2 s whenever a window is hidden or
    # destroyed; an unmanaged prefix does not.
    wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # A crashing test program ends at once instead of waiting in the debugger.
    wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1
    wineserver -w
  fi
}

ferrox_wine_cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  if [ -n "${FERROX_XVFB_PID:-}" ]; then
    kill "$FERROX_XVFB_PID" 2>/dev/null || true
  fi
}
