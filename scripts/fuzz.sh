#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for a while each and reports the
# executions and the findings.
#
#   scripts/fuzz.sh [--time SECONDS] [--short] [--jobs N] [TARGET...]
#
# --time   seconds per target (default 180)
# --short  20 seconds per target, for CI
# --jobs   targets run side by side (default 1)
#
# Builds with clang into build-fuzz/ (QUILLMOOR_FUZZ_BUILD_DIR), keeps each
# target's growing corpus in build-fuzz/corpus/TARGET, seeded from
# fuzz/corpus/TARGET and from the game's own data folder (build/bin/data when
# the ordinary build has made it). A crashing input lands in
# build-fuzz/findings/TARGET/; copy it to tests/regressions/TARGET/ once the
# cause is fixed, so the ordinary suite keeps running it. A target that
# crashes, finds something, is not built or runs no input fails the script.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/sanitized-build.sh"
game_data="$plain/bin/data"

seconds=180
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds="$2"; shift 2 ;;
    --short) seconds=20; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h|--help) sed -n 2,17p "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

build_sanitized fuzz_all

if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi

# The game's files that each reader meets, as seeds. Files past the input size
# limit are cut to it: the head of a sound or picture still decodes in part.
max_len_for() {
  case "$1" in
    font) echo 262144 ;;
    png|mp3) echo 65536 ;;
    *) echo 16384 ;;
  esac
}
dict_for() {
  case "$1" in
    png|mp3|font) echo "$root/fuzz/dict/$1.dict" ;;
    *) echo "$root/fuzz/dict/text.dict" ;;
  esac
}
game_seeds() {
  local target="$1" out="$2" limit="$3"
  [ -d "$game_data" ] || return 0
  local pattern prefix=""
  case "$target" in
    png) pattern='*.png' ;;
    mp3) pattern='*.mp3' ;;
    font) pattern='*.ttf'; prefix='\x01\x12' ;;
    scene_description|level_setup) pattern='*.vqk' ;;
    caption_script) pattern='*.txt'; prefix='\x05' ;;
    map_script) pattern='*.txt'; prefix='\x00\x00' ;;
    options) pattern='options.vqk' ;;
    save_slot) pattern='*.vqk.save' ;;
    *) return 0 ;;
  esac
  find "$game_data" -type f -name "$pattern" -print0 | while IFS= read -r -d '' f; do
    local name
    name="game-$(echo "$f" | sed "s|$game_data/||; s|/|_|g")"
    { printf "$prefix"; head -c "$limit" "$f"; } > "$out/$name"
  done
}

work="$(mktemp -d "${TMPDIR:-/tmp}/qm-fuzz-run-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Shared memory keeps the bodies' file writes off the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm="$(mktemp -d /dev/shm/qm-fuzz-XXXXXX)"
  trap 'rm -rf "$work" "$shm"' EXIT
else
  shm="$work"
fi

count_findings() {
  find "$1" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l
}

# Runs one target; its figures go to $work/TARGET.result as
# "executions findings exit-status corpus-size". Its own status is 0 only
# when the target ran, ended well and found nothing.
run_target() {
  local t="$1"
  local exe="$build/fuzz/fuzz_$t"
  local corpus="$build/corpus/$t" findings="$build/findings/$t" limit
  limit="$(max_len_for "$t")"
  if [ ! -x "$exe" ]; then
    echo "$me: no target $t" >&2
    return 1
  fi
  mkdir -p "$corpus" "$findings"
  if [ -d "$root/fuzz/corpus/$t" ]; then cp -n "$root/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true; fi
  if [ -d "$root/tests/regressions/$t" ]; then cp -n "$root/tests/regressions/$t"/* "$corpus"/ 2>/dev/null || true; fi
  game_seeds "$t" "$corpus" "$limit"
  local before
  before="$(count_findings "$findings")"
  local status=0
  ( cd "$work" && TMPDIR="$shm" \
      ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=1" \
      UBSAN_OPTIONS="$ubsan_options" \
      "$exe" "$corpus" -dict="$(dict_for "$t")" -max_len="$limit" -max_total_time="$seconds" \
        -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$findings/" \
        > "$work/$t.log" 2>&1 ) || status=$?
  local runs after
  runs="$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$work/$t.log" | tail -1)"
  after="$(count_findings "$findings")"
  echo "${runs:-0} $((after - before)) $status $(find "$corpus" -type f | wc -l)" > "$work/$t.result"
  if [ "$status" -ne 0 ]; then
    cp "$work/$t.log" "$findings/last-failure.log"
    echo "== $t failed; its report:" >&2
    grep -E -A25 'ERROR|runtime error|fuzz check failed|deadly signal|timeout' "$work/$t.log" | head -60 >&2 || true
  fi
  [ "$status" -eq 0 ] && [ "$((after - before))" -eq 0 ] && [ "${runs:-0}" -gt 0 ]
}

# Side by side, at most $jobs at once; every job's status is kept.
declare -A target_of job_status
running=0
reap() {
  local pid status=0
  wait -n -p pid || status=$?
  job_status[${target_of[$pid]}]=$status
  running=$((running - 1))
}
for t in "${targets[@]}"; do
  run_target "$t" &
  target_of[$!]="$t"
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then reap; fi
done
while [ "$running" -gt 0 ]; do reap; done

echo
printf '%-20s %14s %9s %8s  %s\n' target executions findings corpus result
failed=()
for t in "${targets[@]}"; do
  runs="" found="" status="" size=""
  [ -f "$work/$t.result" ] && read -r runs found status size < "$work/$t.result"
  if [ ! -x "$build/fuzz/fuzz_$t" ]; then
    result="not built"
  elif [ -z "$runs" ]; then
    result="no report (exit ${job_status[$t]:-?})"
  elif [ "$status" -ne 0 ]; then
    result="failed (exit $status)"
  elif [ "$found" -ne 0 ]; then
    result="found $found"
  elif [ "$runs" -eq 0 ]; then
    result="ran no input"
  elif [ "${job_status[$t]:-1}" -ne 0 ]; then
    result="failed"
  else
    result="ok"
  fi
  printf '%-20s %14s %9s %8s  %s\n' "$t" "${runs:--}" "${found:--}" "${size:--}" "$result"
  [ "$result" = ok ] || failed+=("$t: $result")
done
if [ ${#failed[@]} -ne 0 ]; then
  printf '%s: %s\n' "$me" "${failed[@]}" >&2
  echo "$me: inputs and logs in $build/findings" >&2
  exit 1
fi
