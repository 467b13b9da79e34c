#!/usr/bin/env bash
# Fuzzes one reader of outside bytes with libFuzzer (clang, AddressSanitizer and UBSan):
#   tools/fuzz/run.sh TARGET SECONDS      TARGET: library, svg_limits, mp3 or png_header
# Builds only the reader's own sources into build/fuzz/, makes the seed corpus
# (make_seeds.py), runs for SECONDS and prints the executions. A crash, a leak, undefined
# behaviour, a hang of an input (10 s) or its memory (2 GB) fails, its input kept in
# build/fuzz/artifacts/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup.sh  # clang and its fuzzing runtime among the rest
target="${1:?usage: tools/fuzz/run.sh TARGET SECONDS}"
seconds="${2:?usage: tools/fuzz/run.sh TARGET SECONDS}"
CXX="${CXX_FUZZ:-clang++}"
out=build/fuzz
mkdir -p "$out"

case "$target" in
  library) sources=(platform/library_reader.cpp platform/motion_path.cpp platform/files.cpp); libs=() ;;
  svg_limits) sources=(platform/svg_limits.cpp platform/png_header.cpp); libs=() ;;
  mp3) sources=(platform/sdl/mp3_decode.cpp platform/files.cpp)
       read -r -a libs <<< "$(pkg-config --libs sdl2 libmpg123)" ;;
  png_header) sources=(platform/png_header.cpp); libs=() ;;
  *) echo "unknown target $target (library, svg_limits, mp3, png_header)" >&2; exit 2 ;;
esac

exe="$out/fuzz_$target"
inputs=("tools/fuzz/$target.cpp" "${sources[@]}")
if [ ! -x "$exe" ] || [ -n "$(find "${inputs[@]}" platform \( -name '*.cpp' -o -name '*.h' -o -name '*.def' \) -newer "$exe" | head -1)" ]; then
  read -r -a cflags <<< "$(pkg-config --cflags sdl2 libmpg123)"
  "$CXX" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I. "${cflags[@]}" \
    "${inputs[@]}" "${libs[@]}" -o "$exe"
fi

seeds="$out/seeds/$target"
corpus="$out/corpus/$target"
artifacts="$out/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
python3 tools/fuzz/make_seeds.py "$target" "$seeds"
log="$out/$target.log"
status=0
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
if [ "$status" -ne 0 ]; then
  tail -40 "$log" >&2
  echo "fuzz $target: FAILED after ${runs:-?} executions (status $status); input in $artifacts/" >&2
  exit 1
fi
echo "fuzz $target: ${runs:-?} executions in $seconds s, no finding ($(find "$corpus" -type f | wc -l) inputs in the corpus)"
