# Sourced by every end-to-end script: a private X server with a window manager that is ready for windows.
#   e2e_display_start <work folder> <width>x<height>   starts Xvfb and openbox, exports DISPLAY and
#                                                     QT_QPA_PLATFORM=xcb; returns once openbox manages windows
#   e2e_display_stop                                  ends both (call it from the script's EXIT trap)
# openbox takes the screen before it has read its configuration; a window mapped in that interval may never be
# managed (it stays unmapped until some other event wakes the window manager). Its --startup command runs after
# it has managed the existing windows, just before its main loop: the mark it leaves is the sign to go on.
e2e_xpid= e2e_wmpid=

e2e_display_start() {
  local work=$1 size=$2 display=
  exec 3<> "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  e2e_xpid=$!
  for _ in $(seq 300); do
    display=$(head -n1 "$work/displayfd" 2>/dev/null || true)
    [ -n "$display" ] && break
    kill -0 "$e2e_xpid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=:$display QT_QPA_PLATFORM=xcb
  local ready="$work/openbox-ready"
  rm -f "$ready"
  # The command line is split by shell rules: the quotes keep a path with spaces whole.
  openbox --sm-disable --startup "touch '$ready'" >"$work/openbox.log" 2>&1 &
  e2e_wmpid=$!
  for _ in $(seq 600); do
    [ -e "$ready" ] && return 0
    kill -0 "$e2e_wmpid" 2>/dev/null || break
    sleep 0.05
  done
  echo "openbox did not become ready"
  cat "$work/openbox.log"
  return 1
}

e2e_display_stop() {
  local p
  # Also from an EXIT trap under set -e: a process already gone, or its status, must not end the script.
  for p in "$e2e_wmpid" "$e2e_xpid"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done
  for p in "$e2e_wmpid" "$e2e_xpid"; do [ -z "$p" ] || wait "$p" 2>/dev/null || true; done
  e2e_wmpid= e2e_xpid=
  return 0
}
