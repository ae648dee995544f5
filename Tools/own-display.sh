#!/usr/bin/env bash
# Runs one command on a virtual X display of its own.
#
# GPU test programs run side by side, and programs sharing one X server share
# its input focus and pointer: a window mapped by one program takes the focus
# from another's, whose engine then mutes and the game pauses as a player's
# would. Each program on its own server sees only its own window. The server
# picks a free display itself (-displayfd), so parallel starts cannot collide.
# Without Xvfb the command runs on the current display.
set -euo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
number=$(mktemp)
trap 'rm -f "$number"' EXIT
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$number" 2>/dev/null &
server=$!
for _ in $(seq 200); do
  [ -s "$number" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "own-display: Xvfb exited before it was ready" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$number" ]; then
  echo "own-display: Xvfb gave no display within 10 s" >&2
  kill "$server" 2>/dev/null || true
  exit 1
fi
status=0
DISPLAY=":$(tr -d '[:space:]' <"$number")" "$@" || status=$?
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
exit "$status"
