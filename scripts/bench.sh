#!/usr/bin/env bash
# The real levels' figures against their floors, on all cores and on two:
#   scripts/bench.sh [repetitions]      (default 3; the table shows medians)
# Builds the benchmark if needed. The machine's load average is printed with
# each run: on a shared machine the figures move with it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLMOOR_BUILD_DIR:-$root/build}"
reps="${1:-3}"
bench="$build/benchmarks/bench_levels"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

if [ ! -x "$bench" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target bench_levels
fi

run() {  # name, then the command prefix
  local name="$1"; shift
  echo "== $name: load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  ALSOFT_DRIVERS=null "$@" "$bench" --benchmark_repetitions="$reps" \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json >"$out/$name.log" 2>&1 ||
    { cat "$out/$name.log" >&2; exit 1; }
}

run "all cores" env
run "two cores" taskset -c 0,1 env LP_NUM_THREADS=2

python3 - "$out" <<'PY'
import json, os, sys
out = sys.argv[1]

def rows(name):
    with open(os.path.join(out, name + ".json")) as f:
        data = json.load(f)
    load = data["context"].get("load_avg", [])
    levels, rounds = {}, None
    for b in data["benchmarks"]:
        n = b["name"]
        if n.startswith("Level/"):
            # The median over the repetitions (a single run is its own median).
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            level = n.split("/")[1]
            if b.get("run_type") == "aggregate" or level not in levels:
                levels[level] = b
        elif n.startswith("LoadRounds"):
            rounds = b
    return load, levels, rounds

def mark(ok):
    return " " if ok else "!"

runs = [(name,) + rows(name) for name in ("all cores", "two cores")]
print()
print("Medians of the repetitions; '!' marks a missed target.")
print()
print("Frame, ms (update + clear + draw + glFinish; p99 <= 16.7 and <= 1.1 x the floor's p99;")
print("1stdraw, lddraw: the drawing of the level's first frame and the slowest of the loading screen;")
print("1stframe, ldframe: the same frames whole, update and drawing, <= 33 (of the update that runs")
print("the setup steps only its drawing: the update is 'load' below)):")
head = "%-10s %-12s %7s %8s %9s %9s %9s %9s %6s %8s %8s %9s %8s" % (
    "cores", "level", "p50", "p99", "steadyp99", "switchmax", "floorp50", "floorp99", "ratio", "1stdraw", "lddraw",
    "1stframe", "ldframe")
print(head)
print("-" * len(head))
for name, load, levels, rounds in runs:
    for level, b in sorted(levels.items()):
        p99 = b["frame_p99"]; fr = b["ratio_p99"]
        ff = b.get("first_frame", 0); lf = b.get("loading_frame_max", 0)
        print("%-10s %-12s %7.2f %7.2f%s %9.2f %9.2f %9.2f %9.2f %5.2f%s %8.1f %8.1f %8.1f%s %7.1f%s" % (
            name, level, b["frame_p50"], p99, mark(p99 <= 16.7), b["steady_p99"], b["switch_max"],
            b["floor_p50"], b["floor_p99"], fr, mark(fr <= 1.1), b["first_draw"], b.get("loading_draw_max", 0),
            ff, mark(ff <= 33), lf, mark(lf <= 33)))
print()
print("Load, ms (the update running the setup steps <= the sequential decode floor); memory, MB")
print("(resident in play <= 2 x the decoded pictures and sounds held; growth across rounds of loads 0):")
head = "%-10s %-12s %8s %8s %6s %7s %7s %6s %7s %7s" % (
    "cores", "level", "load", "ldfloor", "ratio", "RSS", "decoded", "ratio", "base", "growth")
print(head)
print("-" * len(head))
for name, load, levels, rounds in runs:
    growth = rounds["growth_MB"] if rounds else float("nan")
    for level, b in sorted(levels.items()):
        lr = b["load_ratio"]; rr = b["rss_ratio"]
        print("%-10s %-12s %8.1f %8.1f %5.2f%s %7.0f %7.0f %5.2f%s %7.0f %6.1f%s" % (
            name, level, b["load"], b["load_floor"], lr, mark(lr <= 1.0), b["rss_MB"], b["decoded_MB"],
            rr, mark(rr <= 2.0), b["base_MB"], growth, mark(growth <= 1.0)))
print()
for name, load, levels, rounds in runs:
    print("%s: load average at the start %s; sheet switches in each level's play: %s" % (
        name, " ".join("%.1f" % x for x in load), ", ".join("%d" % b["switches"] for b in levels.values())))
PY
