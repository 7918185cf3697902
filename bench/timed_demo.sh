# Sourced by the demonstration's benchmarks (demo_fps.sh, parallel_cost.sh).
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
