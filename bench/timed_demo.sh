# Sourced by the demonstration's benchmarks (demo_fps.sh, parallel_cost.sh, compare_builds.sh).
#
#   timed_demo <dir> <tag> <frames> <command...>
#
# Runs `command... -AUTOKILL_TIME=<frames>` (the demonstration, with whatever
# environment and options the caller puts in the command), keeping its messages
# and processor times in <dir> under <tag> (so that runs made at the same time
# stay apart), checks that it ended by auto-kill after those frames, and prints
# "wall cpu": the seconds it took and the processor seconds it used.
timed_demo() {
  local dir=$1 tag=$2 count=$3 start end user sys
  shift 3
  start=$(date +%s.%N)
  /usr/bin/time -f "%U %S" -o "$dir/cpu$tag" "$@" "-AUTOKILL_TIME=$count" 2>"$dir/log$tag" >/dev/null || true
  end=$(date +%s.%N)
  grep -q "AUTOKILL : $((count + 1)) frames elapsed" "$dir/log$tag" || {
    echo "$(basename "$0"): the run did not end by auto-kill:" >&2
    cat "$dir/log$tag" >&2
    exit 1
  }
  # The last line: a nonzero exit status (555 after auto-kill) comes first.
  read -r user sys < <(tail -n 1 "$dir/cpu$tag")
  echo "$(echo "$end - $start" | bc -l) $(echo "$user + $sys" | bc -l)"
}

# The frame rate and the processor time a frame of `command...`, start-up left
# out (a run of <frames> frames less one of <short>), as "fps cpu-ms-per-frame":
#
#   demo_rate <dir> <frames> <short> <command...>
demo_rate() {
  local dir=$1 frames=$2 short=$3 ws cs wl cl
  shift 3
  read -r ws cs <<<"$(timed_demo "$dir" "" "$short" "$@")"
  read -r wl cl <<<"$(timed_demo "$dir" "" "$frames" "$@")"
  echo "$(echo "($frames - $short) / ($wl - $ws)" | bc -l) $(echo "1000 * ($cl - $cs) / ($frames - $short)" | bc -l)"
}

# Ends the calling script, with a message naming it, unless `frames` (more than
# the `short` run it is measured against), every other count and every program
# given are usable:
#
#   check_run_arguments <script> <frames> <short> <count...> -- <program...>
check_run_arguments() {
  local script=$1 frames=$2 short=$3 value
  shift 3
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    [[ "$1" =~ ^[1-9][0-9]{0,5}$ ]] || { echo "$script: '$1' is not a positive number" >&2; exit 2; }
    shift
  done
  [[ "$frames" =~ ^[1-9][0-9]{0,5}$ ]] || { echo "$script: '$frames' is not a positive number" >&2; exit 2; }
  [ "$frames" -gt "$short" ] || { echo "$script: frames must be more than $short" >&2; exit 2; }
  if [ "${1:-}" = -- ]; then shift; fi
  for value in "$@"; do
    [ -x "$value" ] || { echo "$script: '$value' is not a program" >&2; exit 2; }
  done
}
