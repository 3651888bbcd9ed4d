#!/usr/bin/env bash
# Sourced: makes sure a display is available, starting Xvfb when there is none.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  for n in $(seq 90 120); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
      Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      KAROM_XVFB_PID=$!
      export DISPLAY=:$n
      for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      trap 'kill $KAROM_XVFB_PID 2>/dev/null' EXIT
      break
    fi
  done
fi
