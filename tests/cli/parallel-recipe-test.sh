#!/usr/bin/env bash
# Runs the many-machines recipe of docs/many-machines.md with GNU parallel, its ssh replaced
# by a wrapper that runs each command in a folder playing the remote machine's home: the
# photos and the preset travel there, the results come back, nothing stays behind.
# Exit 77 (skipped) when parallel, rsync or the shared photos are missing.
set -euo pipefail
cli_dir=$1      # the folder holding tarnwell-cli
photos=$2       # a folder of JPEG photos
for tool in parallel rsync; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done
[ -d "$photos" ] || { echo "skipped: no photos in $photos" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos" "$work/remote"
cat >"$work/fake-ssh" <<'WRAPPER'
#!/usr/bin/env bash
# ssh's options, then the host, then the command: run the command in the fake remote home,
# with HOME and SHELL set as an ssh login sets them (parallel's remote side runs $SHELL).
while [ $# -gt 0 ]; do
  case $1 in
    -p|-l|-o|-i|-S|-F) shift 2 ;;
    -*) shift ;;
    *) break ;;
  esac
done
shift
[ "${1-}" = "--" ] && shift
cd "$FAKE_REMOTE_HOME" && HOME="$FAKE_REMOTE_HOME" SHELL=/bin/bash exec bash -c "$*"
WRAPPER
chmod +x "$work/fake-ssh"
export FAKE_REMOTE_HOME="$work/remote" PATH="$cli_dir:$PATH"

cat >"$work/photos/web.bps" <<'PRESET'
[General]
OutFolder=<SrcFolder>
Rename=1
RenFilename=/F_web
AskOverwrite=0
[ImageProc]
Resize=1
[PRM_Resize]
Width=320
Height=0
KeepRatio=True
PRESET
cp "$photos"/*.jpg "$work/photos/"
cd "$work/photos"
originals=(*.jpg)

# The recipe, as documented, with the fake ssh in place of the real one.
parallel --will-cite --ssh "$work/fake-ssh" --sshlogin 2/photohost \
  --basefile web.bps --transferfile {} --return {.}_web.jpg --cleanup \
  tarnwell-cli --preset web.bps {} ::: "${originals[@]}"

for photo in "${originals[@]}"; do
  result=${photo%.jpg}_web.jpg
  [ -s "$result" ] || { echo "no result came back for $photo" >&2; exit 1; }
  cmp -s "$photo" "$photos/$photo" || { echo "$photo was changed" >&2; exit 1; }
done
left=$(find "$work/remote" -name '*.jpg' | wc -l)
[ "$left" -eq 0 ] || { echo "$left files stayed on the remote side" >&2; exit 1; }
echo "${#originals[@]} photos processed on the remote side and returned"
