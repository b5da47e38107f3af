#!/usr/bin/env bash
# End to end under a real X server: the real panel, a real XDND drag of a JPEG from a
# separate program onto the quick box's Rotate Right target, the confirmation answered
# with Return (Yes), and the photo turned losslessly in place: byte for byte what
# tarnwell-cli makes of a copy; then the same photo dragged onto the red-eye target opens
# the red-eye fixer. Skipped (exit 77) when Xvfb, xdotool or the photo is missing.
# Usage: drop-end-to-end.sh TARNWELL TARNWELL_CLI DRAG_SOURCE PHOTO
set -euo pipefail
tarnwell=$1 cli=$2 drag_source=$3 photo=$4

. "$(dirname "$0")/../../support/xvfb-session.sh"
printf '[Window]\nFirstTime=0\nAutoHide=0\nLeft=600\nTop=100\nHeight=400\n' >"$TARNWELL_HOME/Tarnwell.ini"

cp "$photo" "$work/photo.jpg"
cp "$photo" "$work/expected.jpg"
chmod u+w "$work/photo.jpg" "$work/expected.jpg"  # the shared photos are read-only
"$cli" rotate-right "$work/expected.jpg"
before=$(sha256sum <"$work/photo.jpg")
[ "$(sha256sum <"$work/expected.jpg")" != "$before" ] || { echo "FAIL: tarnwell-cli did not turn the copy"; exit 1; }

"$tarnwell" >"$work/tarnwell.log" 2>&1 &
pids+=($!)
panel=$(xdotool search --sync --onlyvisible --name '^Edit pictures in one drag$' | head -1)
"$drag_source" "$work/photo.jpg" >"$work/source.log" 2>&1 &
pids+=($!)
source=$(xdotool search --sync --onlyvisible --name '^Tarnwell drag source$' | head -1)
sleep 0.5

# Rotate Right's centre in the panel: side border 3 + box frame 2 + (26 + 12) across,
# grip 2 + caption 25 + menu and toolbar 49 + box frame 2 + 12 down.
eval "$(xdotool getwindowgeometry --shell "$panel")"
target_x=$((X + 43)) target_y=$((Y + 90))
xdnd_drag "$source" "$target_x" "$target_y"

question=$(timeout 20 xdotool search --sync --onlyvisible --name '^Rotate Right$' | head -1) || {
  cat "$work/tarnwell.log"
  echo "FAIL: no confirmation appeared after the drop"
  exit 1
}
xdotool windowfocus --sync "$question" key Return

for _ in $(seq 1 200); do
  [ "$(sha256sum <"$work/photo.jpg")" != "$before" ] && break
  sleep 0.1
done
if ! cmp -s "$work/photo.jpg" "$work/expected.jpg"; then
  cat "$work/tarnwell.log"
  echo "FAIL: the dropped photo was not turned right losslessly"
  exit 1
fi
leftovers=$(find "$work" -maxdepth 1 -name 'photo*' ! -name photo.jpg)
[ -z "$leftovers" ] || { echo "FAIL: files left behind: $leftovers"; exit 1; }

# The red-eye target, one row down and a target to the right: the photo opens in the
# red-eye fixer, and nothing is written until the user saves.
turned=$(sha256sum <"$work/photo.jpg")
xdnd_drag "$source" $((target_x + 26)) $((target_y + 30))
timeout 20 xdotool search --sync --onlyvisible --name '^Red Eye Removal$' >/dev/null || {
  cat "$work/tarnwell.log"
  echo "FAIL: the red-eye fixer did not open after the drop"
  exit 1
}
[ "$(sha256sum <"$work/photo.jpg")" = "$turned" ] || { echo "FAIL: opening the fixer changed the photo"; exit 1; }
echo "PASS: the dragged photo was turned right in place and opened in the red-eye fixer"
