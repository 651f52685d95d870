# Sourced by fuzz.sh and soak.sh: where the builds are, the options both run
# under, and the clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (QUILLMOOR_FUZZ_BUILD_DIR) that
# both use.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLMOOR_FUZZ_BUILD_DIR:-$root/build-fuzz}"
plain="${QUILLMOOR_BUILD_DIR:-$root/build}"
me="$(basename "$0")"
# The leaks let through are those of CI's sanitizer pass, all Mesa's.
lsan_options="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
ubsan_options="print_stacktrace=1:halt_on_error=1"
export ALSOFT_DRIVERS=null

# Configures build-fuzz/ and builds the targets named; the build's own output
# is shown only when it fails.
build_sanitized() {
  if ! command -v clang++ >/dev/null; then
    echo "$me: clang++ is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  local log
  log="$(mktemp "${TMPDIR:-/tmp}/qm-sanitized-build-XXXXXX")"
  if ! { CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DQM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
      cmake --build "$build" --target "$@" -j "$(nproc)"; } >"$log" 2>&1; then
    tail -40 "$log" >&2
    rm -f "$log"
    echo "$me: the build in $build failed" >&2
    exit 1
  fi
  rm -f "$log"
}
