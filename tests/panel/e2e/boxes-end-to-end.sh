#!/usr/bin/env bash
# End to end under a real X server with openbox: the real panel gets a box of each kind
# from the New Vessa shortcuts (a custom box that flips horizontally), quick values set
# through the boxes' own controls, two photos dragged onto each box with a real XDND drag
# (the overwrite question answered "Yes to All"), one box dragged to another place in the
# column, then the panel is closed and started again. Each batch must match, byte for
# byte, what tarnwell-cli makes of copies of the photos with the box's settings file;
# after the restart the boxes stand in their new order and process their drops alike.
# Skipped (exit 77) when Xvfb, openbox, xdotool or the photos are missing.
# Usage: boxes-end-to-end.sh TARNWELL TARNWELL_CLI DRAG_SOURCE PHOTO PHOTO
set -euo pipefail
tarnwell=$1 cli=$2 drag_source=$3 photos=("$4" "$5")

photo=${photos[1]}
[ -f "${photos[0]}" ] || { echo "SKIP: the test photo ${photos[0]} is missing"; exit 77; }
. "$(dirname "$0")/../../support/xvfb-session.sh"
command -v openbox >/dev/null || skip "openbox is not installed (scripts/install-deps.sh installs it)"
fail() {
  echo "--- tarnwell's output"
  cat "$work"/tarnwell*.log 2>/dev/null || true
  echo "FAIL: $*"
  exit 1
}
export QT_SCALE_FACTOR=1 XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"
# Openbox owns the display a moment before it manages windows (one mapped meanwhile is
# never shown); its startup command runs once it does.
openbox --sm-disable --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -e "$work/openbox-ready" ] && break; sleep 0.05; done
[ -e "$work/openbox-ready" ] || fail "openbox did not start"
panel_x=600 panel_y=100
printf '[Window]\nFirstTime=0\nAutoHide=0\nLeft=%d\nTop=%d\nHeight=400\n' $panel_x $panel_y >"$TARNWELL_HOME/Tarnwell.ini"
settings=$TARNWELL_HOME/Settings

# The photos made small first, by tarnwell-cli, so each batch is quick.
mkdir "$work/originals"
cat >"$work/originals/small.bps" <<'PRESET'
[General]
OutFolder=<SrcFolder>
Rename=1
RenFilename=/F_small
AskOverwrite=0
[ImageProc]
Resize=1
[PRM_Resize]
Width=480
Height=0
KeepRatio=True
PRESET
names=(a b)
for i in 0 1; do
  small=$work/originals/${names[$i]}.jpg
  cp "${photos[$i]}" "$small"
  chmod u+w "$small"  # the shared photos are read-only
  "$cli" --preset "$work/originals/small.bps" "$small"
  mv "${small%.jpg}_small.jpg" "$work/original-${names[$i]}.jpg"
done

# A search fails outright when a window it looks at goes meanwhile (a drag's icon, a
# closed dialog): search again until the window is there.
wait_for_window() {  # title regex -> window id
  local id
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
panel=
start_panel() {
  "$tarnwell" >>"$work/tarnwell$1.log" 2>&1 &
  tarnwell_pid=$!
  pids+=($tarnwell_pid)
  panel=$(wait_for_window '^Edit pictures in one drag$') || fail "the panel did not appear"
  # Framed by openbox and standing where Tarnwell.ini says.
  for _ in $(seq 1 100); do
    xdotool getwindowgeometry "$panel" 2>/dev/null | grep -q "Position: $panel_x,$panel_y " && return 0
    sleep 0.05
  done
  fail "the panel does not stand at $panel_x,$panel_y"
}
# The panel's column starts under the grip, the caption and the menu and toolbar rows,
# inside the side border; each box has a 2-pixel frame. Outer heights: quick box 64,
# Resize 41, Brightness & Contrast 35, Hue & Saturation 34, Color Balance 34, Custom 32.
column_x() { echo $((panel_x + 3 + 2 + $1)); }
column_y() { echo $((panel_y + 2 + 25 + 49 + 2 + $1)); }
click_at() { xdotool mousemove "$1" "$2" sleep 0.2 click 1; sleep 0.4; }

add_box() {  # shortcut, dialog title, keys typed into the dialog before OK
  xdotool windowfocus --sync "$panel" key "$1"
  dialog=$(wait_for_window "^$2\$") || fail "no dialog \"$2\" after $1"
  xdotool windowfocus --sync "$dialog"
  [ -z "${3:-}" ] || eval "$3"
  xdotool key Return
  for _ in $(seq 1 50); do
    [ -n "$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null)" ] || return 0
    sleep 0.1
  done
  fail "the dialog \"$2\" did not close"
}
# A value label at (x, y) in the column: its popup's spin box stands 92 right of and 21
# above the label's top left corner; arrows step the value.
set_value() {  # x y label-left label-top key count
  click_at "$1" "$2"
  click_at $(($3 + 92)) $(($4 - 21))
  xdotool key --repeat "$6" --delay 15 "$5"
  # A click on the panel's caption closes the popup: then the panel is the program's only
  # window on the screen again.
  click_at $((panel_x + 50)) $((panel_y + 14))
  for _ in $(seq 1 100); do
    [ "$(xdotool search --onlyvisible --classname '^tarnwell$' 2>/dev/null | wc -l)" = 1 ] && return 0
    sleep 0.05
  done
  fail "the value popup did not close"
}

start_panel 1
add_box ctrl+r 'Resize Vessa Settings'
add_box ctrl+b 'Brightness&Contrast Vessa Settings'
add_box ctrl+h 'Hue&Saturation Vessa Settings'
add_box ctrl+c 'Color Balance Vessa Settings'
add_box ctrl+1 'Custom Vessa Settings' \
  'xdotool key alt+d type "Mirror"; xdotool key alt+i sleep 0.5 key alt+r sleep 0.5 key space sleep 1 key alt+z sleep 0.5'
# box.dat is written once the new box stands in the column, a moment after its dialog.
for _ in $(seq 1 50); do
  [ "$(grep -c '^\[Box_' "$settings/box.dat" 2>/dev/null)" = 5 ] && break
  sleep 0.1
done
[ "$(grep -c '^\[Box_' "$settings/box.dat")" = 5 ] || fail "box.dat does not list five boxes"
grep -qE $'^HFlip=True\r?$' "$settings/box5.dat" || fail "the custom box does not flip"
# The column: quick 0, Resize 64, Brightness & Contrast 105, Hue & Saturation 140,
# Color Balance 174, Custom 208.
# Resize: the size presets' 640x480 (fourth item) and Keep Aspect Ratio on.
click_at "$(column_x 60)" "$(column_y $((64 + 27)))"
xdotool key Down Down Down Down Return
sleep 0.3
click_at "$(column_x 7)" "$(column_y $((64 + 27)))"
# Brightness 20 (first label of two, 57 wide); Hue -15 and Blue 30 (first and third of three, 38 wide).
set_value "$(column_x 28)" "$(column_y $((105 + 20)))" "$(column_x 0)" "$(column_y $((105 + 13)))" Up 20
set_value "$(column_x 19)" "$(column_y $((140 + 20)))" "$(column_x 0)" "$(column_y $((140 + 13)))" Down 15
set_value "$(column_x 95)" "$(column_y $((174 + 20)))" "$(column_x 76)" "$(column_y $((174 + 13)))" Up 30

# Drags both photos from a new drag source onto a point of the screen and drops them
# there; the drop must be taken (the source says whether it was) and bring the overwrite
# question, answered "Yes to All".
drop_on() {  # x y folder
  "$drag_source" "$3"/a.jpg "$3"/b.jpg >"$work/source.log" 2>&1 &
  local source_pid=$! source question=
  pids+=($source_pid)
  source=$(wait_for_window '^Tarnwell drag source$') || fail "the drag source did not appear"
  xdnd_drag "$source" "$1" "$2"
  for _ in $(seq 1 200); do
    question=$(xdotool search --onlyvisible --name '^Confirm$' 2>/dev/null | head -1) || true
    [ -n "$question" ] && break
    ! grep -qx refused "$work/source.log" || fail "the drop on $3 was refused"
    sleep 0.05
  done
  [ -n "$question" ] || fail "no overwrite question after the drop on $3 (the drag source: $(cat "$work/source.log"))"
  xdotool windowfocus --sync "$question" key alt+a
  kill "$source_pid" 2>/dev/null || true
  for _ in $(seq 1 300); do
    ! cmp -s "$3/b.jpg" "$work/original-b.jpg" && ! cmp -s "$3/a.jpg" "$work/original-a.jpg" && return 0
    sleep 0.05
  done
  fail "the photos dropped on $3 were not processed"
}
fresh_copies() {  # folder
  mkdir -p "$1"
  cp "$work/original-a.jpg" "$1/a.jpg"
  cp "$work/original-b.jpg" "$1/b.jpg"
}
# What tarnwell-cli makes of the photos with a box's settings file.
expect_like_cli() {  # folder box-name
  fresh_copies "$work/cli-$2"
  "$cli" --preset "$settings/$2.dat" --overwrite yes "$work/cli-$2/a.jpg" "$work/cli-$2/b.jpg"
  for name in a b; do
    cmp -s "$1/$name.jpg" "$work/cli-$2/$name.jpg" || fail "$name.jpg dropped on $2 differs from tarnwell-cli's"
  done
}
drop_all() {  # run, then the boxes' names and tops in the column
  local run=$1
  shift
  while [ $# -gt 0 ]; do
    fresh_copies "$work/$run-$1"
    drop_on "$(column_x 110)" "$(column_y $(($2 + 26)))" "$work/$run-$1"
    expect_like_cli "$work/$run-$1" "$1"
    shift 2
  done
}
drop_all first box1 64 box2 105 box3 140 box4 174 box5 208
grep -qE $'^Width=640\r?$' "$settings/box1.dat" || fail "the Resize box's settings file misses its width"
grep -qE $'^Brightness=20\r?$' "$settings/box2.dat" || fail "the Brightness & Contrast box's file misses its value"
# Hue & Saturation dragged above Brightness & Contrast, then the panel closed.
xdotool mousemove "$(column_x 125)" "$(column_y $((140 + 30)))" mousedown 1
for y in 150 135 120 110 105; do xdotool mousemove "$(column_x 125)" "$(column_y $y)"; sleep 0.1; done
xdotool mouseup 1
sleep 0.5
xdotool mousemove $((panel_x + 127)) $((panel_y + 14)) sleep 0.3 click 1
for _ in $(seq 1 100); do kill -0 "$tarnwell_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$tarnwell_pid" 2>/dev/null || fail "the panel did not close"

start_panel 2
drop_all second box1 64 box3 105 box2 139 box4 174 box5 208
for box in box1 box2 box3 box4 box5; do
  for name in a b; do
    cmp -s "$work/first-$box/$name.jpg" "$work/second-$box/$name.jpg" ||
      fail "$box processed $name.jpg differently after the restart"
  done
done
echo "PASS: five boxes made, set, reordered and restored; each processed its drops alike before and after the restart"
