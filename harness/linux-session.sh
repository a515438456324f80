#!/bin/bash
# Inside the private D-Bus session of linux-run.sh: starts the accessibility bus, waits until it
# answers, runs the command, then ends the bus launcher and the registry.
set -u
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
# Waiting for the name, without activating it, keeps D-Bus from starting a second launcher.
if ! gdbus wait --session --timeout 20 org.a11y.Bus; then
  echo "linux-session: the accessibility bus did not come up" >&2
  kill "$launcher" 2>/dev/null
  exit 125
fi
"$@"
code=$?
pkill -TERM -P "$launcher" 2>/dev/null
kill -TERM "$launcher" 2>/dev/null
wait "$launcher" 2>/dev/null
exit "$code"
