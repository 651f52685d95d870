#!/usr/bin/env bash
# The game in a real window: starts build/bin/quillmoor under a virtual X
# server, plays it with real key events and keeps screenshots of what it
# showed (loading indicator, menu, a page change, the first level, the hero
# walking) in build/window-check/. The game runs on a copy of the data folder,
# so no save or option of a player is touched.
#
# Without Xvfb, xdotool or ImageMagick it skips, except under CI (CI set),
# where a missing tool is a failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLMOOR_BUILD_DIR:-$root/build}"
out="$build/window-check"

for tool in Xvfb xdotool import identify compare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    if [ -n "${CI:-}" ]; then
      echo "window check: $tool is missing" >&2
      exit 1
    fi
    echo "window check: skipped, $tool is missing (run scripts/install-deps.sh)"
    exit 0
  fi
done
[ -x "$build/bin/quillmoor" ] || { echo "window check: no $build/bin/quillmoor; build first" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window check FAILED: $*" >&2
  [ -f "$work/game.log" ] && sed "s/^/  game: /" "$work/game.log" >&2
  [ -s "$work/xvfb.log" ] && sed "s/^/  xvfb: /" "$work/xvfb.log" >&2
  exit 1
}

# The game with a data folder of its own.
mkdir -p "$work/game" "$out"
rm -f "$out"/*.png
cp "$build/bin/quillmoor" "$work/game/"
cp -r "$build/bin/data" "$work/game/data"
rm -f "$work/game/data/"file?.vqk.save "$work/game/data/options.vqk"
data="$work/game/data"

# A server of our own. Other runs on this machine may hold low display
# numbers where we cannot see their lock files, so a random high number is
# tried, and the server that answers must have our odd screen size.
start_server() {
  local number=$((RANDOM % 700 + 200))
  Xvfb ":$number" -screen 0 1288x1032x24 -nolisten tcp -ardelay 200 -arinterval 30 2>"$work/xvfb.log" &
  xvfb_pid=$!
  export DISPLAY=":$number"
  for _ in $(seq 50); do
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    [ "$(xdotool getdisplaygeometry 2>/dev/null)" = "1288 1032" ] && return 0
    sleep 0.1
  done
  return 1
}
server_up() {
  [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null &&
    [ "$(xdotool getdisplaygeometry 2>/dev/null)" = "1288 1032" ]
}
ensure_server() {
  server_up && return 0
  for _ in $(seq 10); do
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    start_server && return 0
  done
  fail "Xvfb did not start"
}
ensure_server
export ALSOFT_DRIVERS=null

window=""
start_game() {
  for _ in 1 2 3; do
    ensure_server
    (cd "$work/game" && exec ./quillmoor) >>"$work/game.log" 2>&1 &
    game_pid=$!
    window=""
    for _ in $(seq 100); do
      window="$(xdotool search --name '^Quillmoor$' 2>/dev/null | head -n1 || true)"
      [ -n "$window" ] && break
      kill -0 "$game_pid" 2>/dev/null || break
      sleep 0.1
    done
    # Focus waits for the window to be shown; one that never is fails in
    # seconds rather than at CI's limit.
    if [ -n "$window" ] && timeout 10 xdotool windowfocus --sync "$window"; then
      return 0
    fi
    # The server went away under the game (someone else's clean-up), or the
    # window never showed: again.
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
  done
  fail "no window titled Quillmoor came up and took the focus"
}

shot() { timeout 20 import -window "$window" "$out/$1.png"; }
colours() { identify -format '%k' "$1"; }
# How many pixels two screenshots differ in.
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
key() {
  xdotool key --delay 120 "$@"
  sleep 0.3
}

# Polls a condition for up to $1 tenths of a second.
wait_for() {
  local tenths="$1"
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The loading indicator: a picture in the middle of a dark window.
indicator_shown() {
  shot loading
  local middle
  middle="$(identify -format '%k' "$out/loading.png[128x128+448+315]")"
  [ "$middle" -gt 20 ] && [ "$(colours "$out/loading.png")" -lt 2000 ]
}
menu_shown() {
  shot menu
  [ "$(colours "$out/menu.png")" -gt 5000 ]
}
# The level is played: its health bar (red) shows at the bottom left.
health_bar() {
  identify -format '%[fx:mean.r-mean.g > 0.1 ? 1 : 0]' "$1[190x34+140+708]"
}
# Screenshots every half second until the level shows and two in a row
# agree (the view has come to rest after a load); the last one stays as $1.
settled() {
  shot "$1"
  for _ in $(seq 40); do
    sleep 0.5
    cp "$out/$1.png" "$work/previous.png"
    shot "$1"
    [ "$(health_bar "$out/$1.png")" = 1 ] &&
      [ "$(differ "$work/previous.png" "$out/$1.png")" -lt 2000 ] && return 0
  done
  return 1
}
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }
end_status() {
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  return "$status"
}

echo "window check: display $DISPLAY, screenshots in $out"

# 1. Start: the indicator, then the menu; the window is 1024 x 758.
start_game
wait_for 50 indicator_shown || fail "the loading indicator did not show"
wait_for 100 menu_shown || fail "the menu did not show"
geometry="$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = "1024x758" ] || fail "window is $geometry, not 1024x758"

# 2. A page change: main entry 2 opens the load page (its captions say the
# slots are empty); back to the main page.
key Down Return
sleep 1.2
shot page-load
[ "$(differ "$out/menu.png" "$out/page-load.png")" -gt 10000 ] || fail "the load page did not open"
key Down Down Down Return
sleep 0.5

# 3. New game in slot 1: the main page has entry 2 selected; up to entry 1.
key Up Return
sleep 1.2
shot page-new
xdotool key Return
sleep 0.4
shot loading-level
expected="$(printf 'LEVELNAME:tech01.vqk\nLEVELPARAMS:100,100,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0,0,0,0,2,0,0,0,0,1\nx')"
wait_for 50 test -f "$data/file1.vqk.save" || fail "no file1.vqk.save after a new game in slot 1"
[ "$(cat "$data/file1.vqk.save"; printf x)" = "$expected" ] || fail "file1.vqk.save does not hold the new-game bytes"

# 4. The first level, and the hero walking (up-right, then back down-left).
sleep 2
settled level || fail "the level did not show, or never came to rest"
xdotool keydown Up
sleep 1.2
shot walking
xdotool keyup Up
[ "$(differ "$out/level.png" "$out/walking.png")" -gt 500 ] || fail "nothing moved while walking"
sleep 0.5
xdotool keydown Down
sleep 1.2
xdotool keyup Down

# 5. Escape ends the game at once, with status 0.
key Escape
wait_for 30 game_ended || fail "Escape did not end the game"
end_status || fail "the game ended with status $? after Escape"

# 6. Again: load slot 1 and be back in that level.
start_game
wait_for 100 menu_shown || fail "the menu did not show on the second start"
key Down Return
sleep 1.2
key Return
sleep 2
settled level-loaded || fail "the loaded level did not show, or never came to rest"
[ "$(differ "$out/level.png" "$out/level-loaded.png")" -lt 30000 ] || fail "loading slot 1 did not bring back the level"
[ "$(cat "$data/file1.vqk.save"; printf x)" = "$expected" ] || fail "loading slot 1 changed its file"
key Escape
wait_for 30 game_ended || fail "Escape did not end the game"
end_status || fail "the game ended with status $? after Escape"

# 7. Options: music on, sound on, save and back; then quit from the menu.
start_game
wait_for 100 menu_shown || fail "the menu did not show on the third start"
key Down Down Return
sleep 1.2
shot page-options
key Return Down Down Return Down Down Return
wait_for 30 test -f "$data/options.vqk" || fail "no options.vqk after saving the options"
[ "$(cat "$data/options.vqk"; printf x)" = "$(printf 'MUSIC:TRUE\nSOUND:TRUE\nx')" ] ||
  fail "options.vqk holds $(od -c "$data/options.vqk" | head -3)"
# The main page now has entry 3 selected; quit is entry 5.
key Down Down Return
wait_for 30 game_ended || fail "the quit entry did not end the game"
end_status || fail "the game ended with status $? from the quit entry"

echo "window check: passed"
