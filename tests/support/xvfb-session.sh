# Sourced by the end-to-end scripts: skips (exit 77) without Xvfb, xdotool or the photo
# in $photo, makes the work folder $work (removed on exit with every process in $pids),
# starts a private X server on the first free display and points the program's data and
# runtime folders into $work. xdnd_drag drags from a window to a point of the screen.
skip() { echo "SKIP: $*"; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/install-deps.sh installs it)"
command -v xdotool >/dev/null || skip "xdotool is not installed (scripts/install-deps.sh installs it)"
[ -f "$photo" ] || skip "the test photo $photo is missing"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 display <"$work/display" || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$display QT_QPA_PLATFORM=xcb
export TARNWELL_HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$TARNWELL_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Presses the left button in the drag source window $1, moves away as a hand would, a
# while over the point ($2, $3) of the screen, and lets go there.
xdnd_drag() {  # source-window x y
  xdotool mousemove --window "$1" 50 50 mousedown 1
  for step in 10 20 30 40; do xdotool mousemove_relative -- "$step" 0; sleep 0.05; done
  for step in 1 2 3 4 5; do
    xdotool mousemove $(($2 - 5 + step)) "$3"
    sleep 0.1
  done
  xdotool mouseup 1
}
