#!/usr/bin/env bash
# Runs a test program on a private D-Bus session bus, in a throw-away home:
#   keyring  with GNOME Keyring serving the Secret Service, its login keyring unlocked by a test password
#   none     with no Secret Service at all (a bus that activates nothing)
#   nobus    with no session bus at all
#   mutebus  with a session bus address whose socket accepts connections and never speaks
#   silent   with a service that owns the Secret Service's name and never answers
#   prompting  with a stand-in service whose first store asks the user (secret_service_fake.py);
#            the prompt is answered once the file $TESSALOOM_TEST_PROMPT_ANSWER exists
set -euo pipefail
mode=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/.local/share XDG_CONFIG_HOME=$tmp/home/.config
export XDG_CACHE_HOME=$tmp/home/.cache XDG_RUNTIME_DIR=$tmp/run TESSALOOM_TEST_HOME=$tmp/home
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY

case "$mode" in
  keyring)
    exec dbus-run-session -- bash -c '
      printf %s tessaloom-test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
      TESSALOOM_TEST_SECRET_SERVICE=keyring exec "$@"' _ "$@"
    ;;
  none | silent | prompting)
    cat >"$tmp/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
    [ "$mode" = none ] && TESSALOOM_TEST_SECRET_SERVICE=none exec dbus-run-session --config-file="$tmp/bus.conf" -- "$@"
    export TESSALOOM_TEST_PROMPT_ANSWER=$tmp/answer
    exec dbus-run-session --config-file="$tmp/bus.conf" -- bash -c '
      coproc fake { exec /usr/bin/python3 "$0" "$1" --answer "$TESSALOOM_TEST_PROMPT_ANSWER"; }
      read -r ready <&"${fake[0]}" && [ "$ready" = ready ] || { echo "the stand-in Secret Service did not start" >&2; exit 1; }
      TESSALOOM_TEST_SECRET_SERVICE=$1 "${@:2}"
      status=$?
      kill "$fake_PID"
      exit $status' "$(dirname "$0")/secret_service_fake.py" "$mode" "$@"
    ;;
  nobus)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus-here TESSALOOM_TEST_SECRET_SERVICE=nobus
    exec "$@"
    ;;
  mutebus)
    coproc mute {
      exec /usr/bin/python3 -c '
import socket, sys
listener = socket.socket(socket.AF_UNIX)
listener.bind(sys.argv[1])
listener.listen(64)
print("ready", flush=True)
held = []
while True:
    held.append(listener.accept()[0])' "$tmp/mute-bus"
    }
    read -r ready <&"${mute[0]}" && [ "$ready" = ready ] || { echo "the mute bus did not start" >&2; exit 1; }
    status=0
    DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/mute-bus TESSALOOM_TEST_SECRET_SERVICE=mutebus "$@" || status=$?
    kill "$mute_PID"
    exit $status
    ;;
  *)
    echo "usage: $0 keyring|none|nobus|mutebus|silent|prompting program [arguments]" >&2
    exit 2
    ;;
esac
