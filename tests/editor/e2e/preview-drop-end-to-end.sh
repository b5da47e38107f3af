#!/usr/bin/env bash
# End to end under a real X server: the real panel opens the processor editor for a new
# custom box (Ctrl+1), a photo is dragged onto the editor by a real XDND drag from a
# separate program, the editor opens its preview panel and writes the preview JPEG into
# the temporary folder; Cancel closes the editor and removes the preview file again.
# Skipped (exit 77) when Xvfb, xdotool or the photo is missing.
# Usage: preview-drop-end-to-end.sh TARNWELL DRAG_SOURCE PHOTO
set -euo pipefail
tarnwell=$1 drag_source=$2 photo=$3

. "$(dirname "$0")/../../support/xvfb-session.sh"
fail() {
  cat "$work/tarnwell.log" 2>/dev/null || true
  echo "FAIL: $*"
  exit 1
}
printf '[Window]\nFirstTime=0\nAutoHide=0\nLeft=1000\nTop=100\nHeight=400\n' >"$TARNWELL_HOME/Tarnwell.ini"
cp "$photo" "$work/photo.jpg"
chmod u+w "$work/photo.jpg"
preview=$TARNWELL_HOME/Temp/Preview.jpg

"$tarnwell" >"$work/tarnwell.log" 2>&1 &
pids+=($!)
panel=$(xdotool search --sync --onlyvisible --name '^Edit pictures in one drag$' | head -1)
xdotool windowfocus --sync "$panel" key ctrl+1
editor=$(timeout 20 xdotool search --sync --onlyvisible --name '^Custom Vessa Settings$' | head -1) ||
  fail "Ctrl+1 did not open the processor editor"
eval "$(xdotool getwindowgeometry --shell "$editor")"
closed_width=$WIDTH
[ ! -e "$preview" ] || fail "a preview file stood there before the drop"

"$drag_source" "$work/photo.jpg" >"$work/source.log" 2>&1 &
pids+=($!)
source=$(xdotool search --sync --onlyvisible --name '^Tarnwell drag source$' | head -1)
sleep 0.5
target_x=$((X + WIDTH / 2)) target_y=$((Y + HEIGHT / 2))
xdotool mousemove --window "$source" 50 50 mousedown 1
for step in 10 20 30 40; do xdotool mousemove_relative -- "$step" 0; sleep 0.1; done
for step in 1 2 3 4 5; do
  xdotool mousemove $((target_x - 5 + step)) "$target_y"
  sleep 0.15
done
xdotool mouseup 1

for _ in $(seq 1 200); do
  [ -s "$preview" ] && break
  sleep 0.1
done
[ -s "$preview" ] || fail "no preview file after the drop"
[ "$(head -c 2 "$preview" | od -An -tx1 | tr -d ' ')" = ffd8 ] || fail "the preview file is no JPEG"
eval "$(xdotool getwindowgeometry --shell "$editor")"
[ "$WIDTH" -gt $((closed_width + 100)) ] || fail "the preview panel did not open ($closed_width -> $WIDTH)"
cmp -s "$photo" "$work/photo.jpg" || fail "the dropped photo changed"

xdotool windowfocus --sync "$editor" key Escape
for _ in $(seq 1 100); do
  [ -e "$preview" ] || break
  sleep 0.1
done
[ ! -e "$preview" ] || fail "the preview file stayed after the editor closed"
echo "PASS: the dropped photo was previewed in the editor, and the preview file went with it"
