#!/usr/bin/env bash
# Sourced by the setup, test and benchmark scripts.
#   ferrox_kernel_runs_32bit   succeeds when this kernel runs 32-bit x86 programs
# Some kernels are built without them or have them switched off; the only sure test is
# to start one. Needs gcc with -m32 support (gcc-multilib). FERROX_NO_32BIT=1 makes it
# answer no, to see how the scripts behave on such a kernel.

ferrox_kernel_runs_32bit() {
  local dir status
  [ "${FERROX_NO_32BIT:-0}" = 1 ] && return 1
  dir=$(mktemp -d)
  printf 'int main(void) { return sizeof(void *) == 4 ? 0 : 1; }\n' > "$dir/probe.c"
  status=1
  if gcc -m32 -o "$dir/probe" "$dir/probe.c" 2>/dev/null; then
    "$dir/probe" 2>/dev/null && status=0
  fi
  rm -rf "$dir"
  return "$status"
}

ferrox_32bit_skip_line() {
  echo "$1 skipped: this kernel runs no 32-bit programs"
}
