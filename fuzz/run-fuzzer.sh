#!/usr/bin/env bash
# Runs one fuzzer from a build-fuzz tree on a working corpus grown from generated seeds.
#   fuzz/run-fuzzer.sh BUILD_DIR NAME SECONDS [extra libFuzzer options...]
# e.g. fuzz/run-fuzzer.sh build-fuzz fuzz_bmp 600 -jobs=4 -workers=4
# Crashes land in BUILD_DIR/fuzz-artifacts/NAME/.
set -euo pipefail
build=$1 name=$2 seconds=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
work="$build/fuzz-corpus"
python3 "$here/make-seeds.py" "$work/seeds"
if [ "$name" = fuzz_loader ]; then
  # The HEIC encoder keeps its buffers until exit: the seed writer is not what is fuzzed.
  ASAN_OPTIONS=detect_leaks=0 "$build/bin/fuzz_loader_seeds" "$work/seeds/loader"
  seeds="$work/seeds"  # read recursively: every format
else
  seeds="$work/seeds/${name#fuzz_}"
fi
corpus="$work/$name"
artifacts="$build/fuzz-artifacts/$name"
mkdir -p "$corpus" "$artifacts"
# UBSan findings must stop the run like ASan ones do.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
exec "$build/bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix="$artifacts/" "$@" "$corpus" "$seeds"
