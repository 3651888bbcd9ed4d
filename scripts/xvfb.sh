#!/usr/bin/env bash
# Sourced: makes sure a display is available, starting Xvfb when there is none.
# The Xvfb started here also offers the usual full-screen modes (640x480, 800x600 and 1024x768 at 60 Hz)
# beside its own 1280x1024, so that the game's full-screen start finds the mode it asks for.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  for n in $(seq 90 120); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
      # -noreset keeps the added modes when the last client disconnects.
      Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      KAROM_XVFB_PID=$!
      export DISPLAY=:$n
      for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      trap 'kill $KAROM_XVFB_PID 2>/dev/null' EXIT
      while read -r name modeline; do
        # shellcheck disable=SC2086
        xrandr --newmode "$name" $modeline >/dev/null 2>&1 && xrandr --addmode screen "$name" >/dev/null 2>&1
      done <<'MODES'
640x480 25.175 640 656 752 800 480 490 492 525 -hsync -vsync
800x600 40.000 800 840 968 1056 600 601 605 628 +hsync +vsync
1024x768 65.000 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
MODES
      break
    fi
  done
fi
