#!/usr/bin/env bash
# Times tarnwell-cli against ImageMagick, GraphicsMagick and libvips (and jpegtran for the
# lossless rotation) on the same jobs, and prints the median of each and its ratio to ours.
#
#   bench/compare.sh [--runs N] [--photos FOLDER] [--cli PATH]
#
# Without --photos it makes its own test photos: one 24-megapixel JPEG and a folder of
# 12 smaller ones. The peers are called by their Debian paths and installed when missing.
set -euo pipefail

runs=5
photos=""
here=$(cd "$(dirname "$0")/.." && pwd)
cli="$here/build/bin/tarnwell-cli"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --photos) photos=$(cd "$2" && pwd); shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--photos FOLDER] [--cli PATH]" >&2; exit 2 ;;
  esac
done

convert=/usr/bin/convert gm=/usr/bin/gm vips=/usr/bin/vips jpegtran=/usr/bin/jpegtran
need=()
[ -x $convert ] || need+=(imagemagick)
[ -x $gm ] || need+=(graphicsmagick)
[ -x $vips ] || need+=(libvips-tools)
[ -x $jpegtran ] || need+=(libjpeg-turbo-progs)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi
[ -x "$cli" ] || { echo "compare: build tarnwell-cli first (make build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)

# Test photos: the largest JPEG of the folder given, or generated ones.
if [ -n "$photos" ]; then
  big=$(ls -S "$photos"/*.jpg "$photos"/*.JPG 2>/dev/null | head -n 1)
  folder=$photos
else
  big=$work/big.jpg
  $convert -size 6000x4000 plasma:fractal -seed 7 -quality 92 "$big"
  folder=$work/folder
  mkdir -p "$folder"
  for i in $(seq 1 12); do
    $convert -size 3000x2000 plasma:fractal -seed "$i" -quality 90 "$folder/p$i.jpg"
  done
fi
echo "photo: $big ($(/usr/bin/vipsheader "$big" 2>/dev/null | cut -d' ' -f2-4))"

# A preset of ours, written with the CLI's own preset format.
preset() {  # name, then KEY=VALUE lines for the INI sections
  local file=$work/$1.bps; shift
  printf '%s\r\n' "$@" > "$file"
  echo "$file"
}
out=$work/out
mkdir -p "$out"
resize=$(preset resize "[General]" "SaveFormat=1" "OutFolder=$out" "AskOverwrite=0" \
  "[ImageProc]" "Resize=1" "[PRM_Resize]" "Width=1024" "Height=768" "KeepRatio=True" \
  "Filter=5" "[JPEGSettings]" "Quality=80")
rotate=$(preset rotate "[General]" "OutFolder=$out" "AskOverwrite=0" "[ImageProc]" "Rotate=1" \
  "[PRM_Rotate]" "Rotate=True" "Angle=90")
level=$(preset level "[General]" "SaveFormat=1" "OutFolder=$out" "AskOverwrite=0" \
  "[ImageProc]" "BC=1" "[PRM_BC]" "AutoLevel=True" "[JPEGSettings]" "Quality=80")
blur=$(preset blur "[General]" "SaveFormat=1" "OutFolder=$out" "AskOverwrite=0" \
  "[ImageProc]" "Filter=1" "[PRM_Filter]" "Blur=15" "[JPEGSettings]" "Quality=80")
turn=$(preset turn "[General]" "SaveFormat=1" "OutFolder=$out" "AskOverwrite=0" \
  "[ImageProc]" "Rotate=1" "[PRM_Rotate]" "Rotate=True" "Angle=30" "[JPEGSettings]" "Quality=80")
png=$(preset png "[General]" "SaveFormat=5" "OutFolder=$out" "AskOverwrite=0" \
  "[ImageProc]" "BC=1" "[PNGSettings]" "Compression=7")
paeth=$(preset paeth "[General]" "SaveFormat=5" "OutFolder=$out" "AskOverwrite=0" \
  "[ImageProc]" "BC=1" "[PNGSettings]" "Compression=7" "Filter=2")

# median SECONDS of a command over $runs runs; the peak memory (KiB) of the last run is
# left in $work/peak
median() {
  local times=() t peak
  for _ in $(seq 1 "$runs"); do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || { echo "FAILED"; return; }
    read -r t peak < "$work/time"
    echo "$peak" > "$work/peak"
    times+=("$t")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

row() {  # job, peer name, our seconds, peer seconds
  local ratio
  ratio=$(awk -v a="$3" -v b="$4" 'BEGIN { if (a > 0 && b != "FAILED") printf "%.2f", b / a; else print "-" }')
  printf '%-4s %-26s %8ss %8ss %7sx\n' "$1" "$2" "$3" "$4" "$ratio"
}

printf '%-4s %-26s %9s %9s %8s\n' job peer tarnwell peer "peer/us"
one() { TARNWELL_THREADS=1 OMP_NUM_THREADS=1 MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1 "$@"; }

ours=$(one median "$cli" -q --preset "$resize" "$big"); ours_peak=$(cat "$work/peak")
row J1 "ImageMagick (1 thread)" "$ours" "$(one median $convert "$big" -filter Lanczos -resize 1024x768 -quality 80 "$work/im.jpg")"
row J1 "GraphicsMagick (1 thread)" "$ours" "$(one median $gm convert "$big" -filter Lanczos -resize 1024x768 -quality 80 "$work/gm.jpg")"
row J1 "libvips (1 thread)" "$ours" "$(one median $vips thumbnail "$big" "$work/v.jpg[Q=80]" 1024 --height 768)"
ours=$(median "$cli" -q --preset "$resize" "$big")
row J1 "ImageMagick" "$ours" "$(median $convert "$big" -filter Lanczos -resize 1024x768 -quality 80 "$work/im.jpg")"
row J1 "GraphicsMagick" "$ours" "$(median $gm convert "$big" -filter Lanczos -resize 1024x768 -quality 80 "$work/gm.jpg")"
row J1 "libvips" "$ours" "$(median $vips thumbnail "$big" "$work/v.jpg[Q=80]" 1024 --height 768)"
decoded=$(/usr/bin/vipsheader -f width "$big")
decoded=$((decoded * $(/usr/bin/vipsheader -f height "$big") * 3 / 1024))
echo "J1 peak memory: ${ours_peak} KiB = $(awk -v a="$ours_peak" -v b="$decoded" 'BEGIN{printf "%.2f", a/b}')x the decoded image"

row J2 "jpegtran" "$(median "$cli" -q --preset "$rotate" "$big")" \
  "$(median $jpegtran -rotate 90 -trim -copy all -outfile "$work/t.jpg" "$big")"
ours=$(median "$cli" -q --preset "$level" "$big")
row J3 "ImageMagick" "$ours" "$(median $convert "$big" -auto-level -quality 80 "$work/im.jpg")"
row J3 "GraphicsMagick" "$ours" "$(median $gm convert "$big" -normalize -quality 80 "$work/gm.jpg")"
ours=$(median "$cli" -q --preset "$blur" "$big")
row J4 "ImageMagick" "$ours" "$(median $convert "$big" -gaussian-blur 0x3 -quality 80 "$work/im.jpg")"
row J4 "GraphicsMagick" "$ours" "$(median $gm convert "$big" -gaussian 0x3 -quality 80 "$work/gm.jpg")"
row J4 "libvips" "$ours" "$(median $vips gaussblur "$big" "$work/v.jpg[Q=80]" 3)"
ours=$(median "$cli" -q --preset "$turn" "$big")
row J5 "ImageMagick" "$ours" "$(median $convert "$big" -rotate 30 -quality 80 "$work/im.jpg")"
row J5 "GraphicsMagick" "$ours" "$(median $gm convert "$big" -rotate 30 -quality 80 "$work/gm.jpg")"
row J5 "libvips" "$ours" "$(median $vips rotate "$big" "$work/v.jpg[Q=80]" 30)"
ours=$(median "$cli" -q --preset "$png" "$big")
row J6 "ImageMagick" "$ours" "$(median $convert "$big" -define png:compression-level=7 "$work/im.png")"
row J6 "GraphicsMagick" "$ours" "$(median $gm convert "$big" -quality 75 "$work/gm.png")"
row J6 "libvips" "$ours" "$(median $vips pngsave "$big" "$work/v.png" --compression 7)"
row J6 "libvips (Paeth)" "$(median "$cli" -q --preset "$paeth" "$big")" \
  "$(median $vips pngsave "$big" "$work/v.png" --compression 7 --filter paeth)"

files=("$folder"/*.jpg)
mkdir -p "$work/j7"
# One peer process per file, as many at once as there are cores (ImageMagick and
# GraphicsMagick with one thread each).
cat > "$work/im7.sh" <<SCRIPT
MAGICK_THREAD_LIMIT=1 exec $convert "\$1" -filter Lanczos -resize 1024x768 -quality 80 "$work/j7/im-\$(basename "\$1")"
SCRIPT
cat > "$work/gm7.sh" <<SCRIPT
OMP_NUM_THREADS=1 exec $gm convert "\$1" -filter Lanczos -resize 1024x768 -quality 80 "$work/j7/gm-\$(basename "\$1")"
SCRIPT
cat > "$work/v7.sh" <<SCRIPT
exec $vips thumbnail "\$1" "$work/j7/v-\$(basename "\$1")[Q=80]" 1024 --height 768
SCRIPT
cat > "$work/fan.sh" <<SCRIPT
script=\$1; shift
printf '%s\n' "\$@" | xargs -P $cores -n 1 sh "\$script"
SCRIPT
# Our default options: one file per core, as the CLI chooses by itself.
ours=$(median "$cli" -q --preset "$resize" "${files[@]}")
row J7 "ImageMagick (-P$cores)" "$ours" "$(median sh "$work/fan.sh" "$work/im7.sh" "${files[@]}")"
row J7 "GraphicsMagick (-P$cores)" "$ours" "$(median sh "$work/fan.sh" "$work/gm7.sh" "${files[@]}")"
row J7 "libvips (-P$cores)" "$ours" "$(median sh "$work/fan.sh" "$work/v7.sh" "${files[@]}")"
