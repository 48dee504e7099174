#!/usr/bin/env bash
# Runs a build command with its whole output kept in a log and only its progress shown: on a terminal
# the latest progress line ("[ 45%] Building CXX object ...") updating in place, elsewhere (a pipe, CI)
# that line every few seconds. A command that fails prints its whole log and where it is kept. The log of
# the run before is kept beside it as <name>.previous.log (configure.previous.log, play-build.previous.log).
#   scripts/build-progress.sh <log> <command ...>
set -uo pipefail
shopt -s extglob

log=$1
shift
mkdir -p "$(dirname "$log")"
if [ -f "$log" ]; then mv -f "$log" "${log%.log}.previous.log"; fi

if [ -t 1 ]; then
  columns=$(tput cols 2>/dev/null || echo 80)
else
  columns=0
fi
every=5  # seconds between lines when not on a terminal

show() {
  local latest="" last=-$every line
  while IFS= read -r line; do
    # CMake's makefiles print "[ 45%]", ninja "[12/300]".
    line=${line//$'\033'\[*([0-9;])m/}  # colours, which a cut line would leave switched on
    [[ $line =~ ^\[\ *[0-9]+(%|/[0-9]+)\] ]] || continue
    latest=$line
    if [ "$columns" -gt 0 ]; then
      printf '\r\033[K%s' "${latest:0:columns-1}"
    elif [ $((SECONDS - last)) -ge $every ]; then
      printf '%s\n' "$latest"
      last=$SECONDS
    fi
  done
  if [ "$columns" -gt 0 ] && [ -n "$latest" ]; then printf '\r\033[K'; fi
}

"$@" 2>&1 | tee "$log" | show
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  cat "$log"
  echo "failed (exit status $status); the whole output is in $log"
fi
exit "$status"
