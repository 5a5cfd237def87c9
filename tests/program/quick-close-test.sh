#!/usr/bin/env bash
# Closing the window ends the program within a second, even while the update check's host-name
# lookup waits on a name server that never answers (a network that is up but broken). The real
# program runs three times in a row under Xvfb, in a private mount namespace whose resolv.conf
# names a silent server on a loopback address, and is closed as a window manager closes it.
# Usage: quick-close-test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")

missing() {
    if [[ "${KORVANE_REQUIRE_ALL:-}" == 1 ]]; then
        echo "FAILED: this machine lacks $*" >&2
        exit 1
    fi
    echo "skipped: this machine lacks $*"
    exit 77
}
for tool in Xvfb xdotool python3 unshare; do
    command -v "$tool" >/dev/null || missing "$tool"
done
unshare -m true 2>/dev/null || missing "mount namespaces"

scratch=$(mktemp -d /tmp/korvane-close-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data"
export XDG_CACHE_HOME="$scratch/home/cache" XDG_STATE_HOME="$scratch/home/state"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# A name server that reads every question and answers none.
server=127.0.0.$((RANDOM % 200 + 20))
python3 - "$server" <<'PY' &
import socket, sys
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind((sys.argv[1], 53))
while True:
    udp.recvfrom(4096)
PY
pids+=($!)
printf 'nameserver %s\noptions timeout:5 attempts:3\n' "$server" >"$scratch/resolv.conf"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"

# Sends WM_DELETE_WINDOW, the message a window manager sends when the user closes a window, and
# prints when it was sent (ns since the epoch): loading libX11 into Python takes seconds here.
close_window() {
    python3 - "$1" <<'PY'
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
window = int(sys.argv[1])
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_char * 96)]
event = ClientMessage(type=33, window=window, format=32,
                      message_type=x.XInternAtom(display, b"WM_PROTOCOLS", 0))
event.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
print(time.time_ns())
PY
}

failed=0
for run in 1 2 3; do
    unshare -m sh -c 'mount --bind "$1" /etc/resolv.conf && shift && exec "$@"' sh \
        "$scratch/resolv.conf" "$program" >"$scratch/run$run.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    window=$(timeout 30 xdotool search --sync --onlyvisible --name Korvane | head -1)
    # The update check starts half a second after the window opens; close while it waits.
    sleep 2
    started=$(close_window "$window")
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAILED: run $run still runs 5 s after its window was closed"
        kill -9 "$pid"
        failed=1
        continue
    fi
    code=0
    wait "$pid" || code=$?
    took=$((($(date +%s%N) - started) / 1000000))
    echo "run $run: ended $took ms after the close, exit $code"
    if [[ $code -ne 0 || $took -gt 1000 ]]; then failed=1; fi
done
# The log is written before the program ends (UTF-16 on some systems: the NULs go).
log=$(find "$scratch" -name 'kvx*.log' -print -quit)
if [[ -z "$log" ]] || ! tr -d '\0' <"$log" | grep "Application shutdown" >/dev/null; then
    echo "FAILED: the day's log does not record the shutdown"
    failed=1
fi
exit $failed
