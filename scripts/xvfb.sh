# Sourced: starts a private Xvfb when no display is set, and stops it on exit. The server picks
# a free display number itself, so runs started together never share one.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  vc_xvfb_fifo=$(mktemp -u)
  mkfifo -m 600 "$vc_xvfb_fifo"
  # No auto-repeat: a key's release that a busy machine sends late must not type it again.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -ardelay 30000 3>"$vc_xvfb_fifo" >/dev/null 2>&1 &
  VC_XVFB_PID=$!
  trap 'kill $VC_XVFB_PID 2>/dev/null || true' EXIT
  # The number comes once the server takes connections; nothing comes if it fails.
  read -r vc_xvfb_number <"$vc_xvfb_fifo" || true
  rm -f "$vc_xvfb_fifo"
  if [ -n "${vc_xvfb_number:-}" ]; then export DISPLAY=":$vc_xvfb_number"; fi
  unset vc_xvfb_fifo vc_xvfb_number
fi
