# The common start of the side-by-side benchmarks (tools/*_bench/run.sh), which source it.
#
#   bench_setup SCREEN BUILD_DIR [ARG...]
#
# Stops with status 2 unless BUILD_DIR holds romp and bare_window. Without a display, runs the
# calling script again under xvfb-run on a SCREEN (WIDTHxHEIGHT) screen, with BUILD_DIR and the
# ARGs as its arguments. Without a sound card, uses SDL's dummy audio driver, so that the sounds
# are still read and played.
bench_setup() {
  local screen=$1 build=$2 exe
  shift
  for exe in romp bare_window; do
    if [[ ! -x "$build/$exe" ]]; then
      echo "no $build/$exe: build it first (cmake --build $build --target romp bare_window)" >&2
      exit 2
    fi
  done
  if [[ -z "${DISPLAY:-}" && -z "${ROMP_BENCH_UNDER_XVFB:-}" ]]; then
    exec env ROMP_BENCH_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 ${screen}x24" "$0" "$@"
  fi
  if [[ -z "${SDL_AUDIODRIVER:-}" && ! -e /dev/snd/controlC0 ]]; then
    export SDL_AUDIODRIVER=dummy
  fi
}
