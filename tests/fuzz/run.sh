#!/usr/bin/env bash
# Runs one fuzz target for a fixed time:  tests/fuzz/run.sh TARGET SECONDS [MAX_LEN]
# Builds the fuzz preset first (clang, libFuzzer, address and undefined sanitizers).
# The committed seeds in tests/fuzz/corpus/TARGET are the starting point; what the run
# adds is kept in build-fuzz/corpus/TARGET, faults in build-fuzz/artifacts/TARGET.
# The last lines of the output give the number of inputs run.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
target=${1:?target name (reader_keys, key_decoder, book_source, ...)}
seconds=${2:?seconds to run}
max_len=${3:-4096}

# One configure and build at a time, when several targets are started together.
mkdir -p "$root/build-fuzz"
(
  flock 9
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target "${target}_fuzz" >/dev/null
) 9>"$root/build-fuzz/.run.lock"

corpus="$root/build-fuzz/corpus/$target"
artifacts="$root/build-fuzz/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
# ASan's leak check would report the reader's deliberate never-freed statics at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$root/build-fuzz/bin/${target}_fuzz" "$corpus" "$root/tests/fuzz/corpus/$target" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
  -artifact_prefix="$artifacts/" -print_final_stats=1
