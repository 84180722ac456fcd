#!/usr/bin/env bash
# Instructions per event for every benchmark event, counted by callgrind, next to the baseline
# event of the same value type. Each event runs twice under callgrind, COUNT times and 2 x COUNT
# times; the difference divided by COUNT leaves out loading, opening and preparing the module, so the
# figures are the same from run to run and from machine to machine with the same compiler.
#
#   scripts/instruction-counts.sh [BUILD_DIR [FILTER]]
#
# BUILD_DIR (default build/perf) holds bin/converter_event_runner; FILTER is an extended regular
# expression that picks events by name (the baselines always run). COUNT is 1000, fewer for the
# events that take milliseconds (the runner's --list tells); ZOL_EVENTS sets it for every event.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/perf}
filter=${2:-.}
runner=$build/bin/converter_event_runner

if [[ ! -x $runner ]]; then
  echo "$runner is missing; build it first:" >&2
  echo "  cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo" >&2
  echo "  cmake --build $build -j2 --target converter_event_runner" >&2
  exit 1
fi
if ! command -v valgrind >/dev/null; then
  echo "valgrind is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi

collected() {  # collected NAME COUNT: the instructions of one whole run
  local count
  count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$runner" "$1" "$2" 2>&1 >/dev/null |
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p')
  if [[ -z $count ]]; then
    echo "callgrind gave no count for $1" >&2
    exit 1
  fi
  echo "$count"
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
while IFS=$'\t' read -r name baseline count; do
  [[ $name == baseline/* || $name =~ $filter ]] || continue
  events=${ZOL_EVENTS:-$count}
  once=$(collected "$name" "$events")
  twice=$(collected "$name" $((2 * events)))
  printf '%s\t%s\t%s\t%s\n' "$name" "$baseline" "$events" $((twice - once)) >>"$results"
done < <("$runner" --list)

echo "Instructions per event (callgrind, the difference of COUNT and 2 x COUNT events), as a multiple of the baseline event of the same value type:"
echo
awk -F'\t' '
  { name[NR] = $1; base[NR] = $2; count[NR] = $3; perEvent[$1] = $4 / $3 }
  END {
    print "| event | instructions/event | x baseline | COUNT |"
    print "|---|---:|---:|---:|"
    for (i = 1; i <= NR; ++i) {
      ratio = name[i] ~ /^baseline\// || !(base[i] in perEvent) ? "-" : sprintf("%.2f", perEvent[name[i]] / perEvent[base[i]])
      printf "| %s | %.0f | %s | %d |\n", name[i], perEvent[name[i]], ratio, count[i]
    }
  }' "$results"
