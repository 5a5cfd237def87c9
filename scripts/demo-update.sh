#!/usr/bin/env bash
# The update window in a real Korvane window under Xvfb, against a loopback HTTPS server: the
# offer of a newer version, then after Yes the progress bar and the installing state. Everything
# the server needs is made here, in a scratch folder: a certificate authority and the server's
# certificate for 127.0.0.1, a maker's key, an installer, and the description file signed with
# scripts/sign-update.sh. The program is a demo build (KORVANE_UPDATE_DEMO=ON), whose
# --update-demo option points the check at the server and reports the verified installer instead
# of starting it; shipped builds have no such option.
#
# Usage: scripts/demo-update.sh [SCREENSHOT_FOLDER]
# Needs xvfb, xdotool, imagemagick, openssl and python3. Works only in a scratch folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=$(realpath -m "${1:-build/demo-update}")
mkdir -p "$shots"

export CCACHE_BASEDIR=$PWD/.. CCACHE_NOHASHDIR=1
cmake -S . -B build/update-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVANE_BUILD_TESTS=OFF -DKORVANE_UPDATE_DEMO=ON >/dev/null
cmake --build build/update-demo --target korvane -j2 >/dev/null
binary=$PWD/build/update-demo/korvane

scratch=$(mktemp -d /tmp/korvane-update-demo-XXXXXX)
server_pid=""
# shellcheck source=scripts/demo-support.sh
source scripts/demo-support.sh
cleanup() {
    stop_session
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
isolate_home

pki="$scratch/pki" site="$scratch/site"
mkdir -p "$pki" "$site/files"
(
    cd "$pki"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key \
        -out ca.pem -days 1 -subj "/CN=Korvane Demo CA" 2>/dev/null
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key \
        -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 \
        -extfile server.ext -out server.pem 2>/dev/null
    openssl ecparam -name prime256v1 -genkey -noout -out maker.key
    openssl ec -in maker.key -pubout -out maker.pub 2>/dev/null
)
head -c 24M /dev/urandom >"$site/files/KorvaneSetup.exe"

# The server sends the installer slowly enough for the progress bar to be seen.
cat >"$scratch/server.py" <<'PY'
import http.server, ssl, sys, time
site, pki = sys.argv[1], sys.argv[2]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=site, **kwargs)
    def copyfile(self, source, target):
        while chunk := source.read(256 * 1024):
            target.write(chunk)
            time.sleep(0.08)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(pki + "/server.pem", pki + "/server.key")
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
python3 "$scratch/server.py" "$site" "$pki" >"$scratch/port" 2>"$scratch/server.log" &
server_pid=$!
for _ in $(seq 50); do [ -s "$scratch/port" ] && break; sleep 0.1; done
port=$(cat "$scratch/port")
printf 'Version: 9.0.0.1\r\nDownloadUrl: https://127.0.0.1:%s/files/KorvaneSetup.exe\r\n' "$port" \
    >"$site/files/autoupdate.txt"
scripts/sign-update.sh "$pki/maker.key" "$site/files/autoupdate.txt" \
    "$site/files/KorvaneSetup.exe" >/dev/null

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$scratch/display")"
export DISPLAY
"$binary" --update-demo "https://127.0.0.1:$port/files/autoupdate.txt" "$pki/ca.pem" \
    "$pki/maker.pub" >"$scratch/korvane.log" 2>&1 &
app_pid=$!
window=$(xdotool search --sync --onlyvisible --name Korvane | head -1)
update=$(timeout 20 xdotool search --sync --onlyvisible --name "Automatic Update" | head -1)
sleep 1
geometry
# The update window lies centred over the main window; each picture shows both.
shot update-offer
eval "$(xdotool getwindowgeometry --shell "$update")"
ux=$X uy=$Y
geometry
xdotool mousemove $((ux + 383)) $((uy + 89)) click 1   # Yes
sleep 1.5
shot update-downloading
for _ in $(seq 60); do grep -q "installer ready" "$scratch/korvane.log" && break; sleep 0.5; done
sleep 0.5
shot update-installing

installed="$XDG_CONFIG_HOME/Korvane/Update.exe"
check "the verified installer is in place" \
    'cmp -s "$installed" "$site/files/KorvaneSetup.exe"'
check "the program reported that installer" \
    'grep -q "installer ready: $installed" "$scratch/korvane.log"'
check "no temporary file is left" '[ ! -e "$installed.part" ]'
check "the three states look different" \
    '[ "$(md5sum "$shots"/update-{offer,downloading,installing}.png | cut -d" " -f1 | sort -u | wc -l)" = 3 ]'
exit "$failed"
