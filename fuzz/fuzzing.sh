# What the fuzz runners (fuzz/run-*-fuzzers.sh) share, sourced after they set build_dir and seconds:
# the folders for findings and grown corpora, one bounded libFuzzer run with its verdict, and running
# several side by side.
findings="$build_dir/fuzz-findings"
corpora="$build_dir/fuzz-corpus"
mkdir -p "$findings" "$corpora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# require_programs NAME...: stops when one of the fuzz targets (or their helpers) is missing.
require_programs() {
  local name
  for name in "$@"; do
    if [[ ! -x "$build_dir/bin/$name" ]]; then
      echo "missing $build_dir/bin/$name: build the native-asan preset first" >&2
      exit 2
    fi
  done
}

# fuzz LABEL COMMAND...: runs a libFuzzer command (program, its own options, corpus folders) for
# $seconds. A finding prints the end of its log, keeps its input in $findings and returns 1.
fuzz() {
  local label=$1
  shift
  if ! "$@" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$label-" >"$work/$label.log" 2>&1; then
    echo "== $label, $seconds s: FINDING; input kept in $findings/"
    tail -n 40 "$work/$label.log"
    return 1
  fi
  echo "== $label, $seconds s: $(grep -E '^stat::number_of_executed_units' "$work/$label.log" || true)"
}

# side_by_side FUNCTION ITEM...: FUNCTION ITEM for every item, one per core at a time (ZOL_JOBS
# overrides), so that a runner takes its total time divided by the cores. Returns 1 when any did.
side_by_side() {
  local function=$1 item pid status=0 jobs=${ZOL_JOBS:-$(nproc)}
  shift
  local -A running=()
  for item in "$@"; do
    while ((${#running[@]} >= jobs)); do
      wait -n -p pid "${!running[@]}" || status=1
      unset "running[$pid]"
    done
    "$function" "$item" &
    running[$!]=$item
  done
  while ((${#running[@]})); do
    wait -n -p pid "${!running[@]}" || status=1
    unset "running[$pid]"
  done
  return $status
}

# fuzz_from_seeds TARGET: a target that starts each run afresh from its seeds in fuzz/corpus/TARGET/
# (where there are any), ten seconds at most for one input.
fuzz_from_seeds() {
  local seeds=() source_dir
  source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  [[ -d "$source_dir/corpus/$1" ]] && seeds+=("$source_dir/corpus/$1")
  mkdir -p "$work/$1"
  fuzz "$1" "$build_dir/bin/$1" -timeout=10 "$work/$1" "${seeds[@]}"
}
