#!/usr/bin/env bash
# The soak: the game headless under AddressSanitizer and
# UndefinedBehaviorSanitizer with seeded random keys, level changes and menu
# returns, checking that the heap does not grow from one level load to the next
# and that nothing leaks at exit but what .ci/lsan.supp lets through (Mesa's).
#
#   scripts/soak.sh [--minutes M | --seconds S] [--seed N] [--kills K]
#
# Default 30 minutes. A short run on a busy machine goes on past its time,
# up to four times it, until it has the level loads its heap check compares.
# --kills K also runs the save kill test with K kills (its long form) on the
# ordinary build.
#
# Builds with clang into build-fuzz/ (shared with scripts/fuzz.sh) and plays
# a copy of the ordinary build's data folder (build/bin/data, built first
# when missing).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/sanitized-build.sh"

seconds=1800
seed=20261215
kills=0
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --kills) kills="$2"; shift 2 ;;
    -h|--help) sed -n 2,16p "$0"; exit 0 ;;
    *) echo "soak.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [ ! -d "$plain/bin/data/Sprites/Yelbor" ]; then
  bash "$root/scripts/build.sh"
fi
build_sanitized qm_soak

log="$build/soak.log"
echo "soak: $seconds s, seed $seed; log in $log"
status=0
ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=32:abort_on_error=1:detect_stack_use_after_return=1" \
  LSAN_OPTIONS="$lsan_options" UBSAN_OPTIONS="$ubsan_options" \
  "$build/fuzz/qm_soak" "$plain/bin/data" "$seconds" "$seed" > "$log" 2>&1 || status=$?
grep '^soak:' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "soak.sh: failed (exit $status); the sanitizer's report:" >&2
  grep -E -A30 'ERROR|runtime error|soak: memory|GREW|never came up' "$log" | head -80 >&2
  exit 1
fi

if [ "$kills" -gt 0 ]; then
  cmake --build "$plain" --target test_save_kill -j "$(nproc)" >/dev/null
  QM_SAVE_KILLS="$kills" "$plain/tests/test_save_kill" --gtest_filter='*LeavesTheOldOrTheNew*' | grep -E 'figures|OK|FAILED'
fi
