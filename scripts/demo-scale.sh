#!/usr/bin/env bash
# Opens the real Korvane window under Xvfb on a 1280 x 800 screen at scale factors 2 and 1 and
# checks that it opens whole on the screen (at scale 2 on the drives page too), then opens the About window at scale 1 and copies the
# product information, so that the confirmation shows. Saves a screenshot of the whole screen each
# time.
#
# Usage: scripts/demo-scale.sh [KORVANE_BINARY] [SCREENSHOT_FOLDER]
# Needs xvfb, xdotool and imagemagick. Works only in a scratch folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/demo-support.sh
source scripts/demo-support.sh
begin_demo scale "$@"
mkdir -p "$scratch/data"

screen_shot() { import -window root "$shots/$1.png"; }

for scale in 2 1; do
    QT_SCALE_FACTOR=$scale start_session "$binary" "$scratch/data"
    sleep 1
    geometry
    check "the window opens whole on the screen at scale $scale ($WIDTH x $HEIGHT at $wx,$wy)" \
        '[ "$wx" -ge 0 ] && [ "$wy" -ge 0 ] && [ $((wx + WIDTH)) -le 1280 ] && [ $((wy + HEIGHT)) -le 800 ]'
    screen_shot "window-scale-$scale"
    if [ "$scale" = 2 ]; then
        click $((WIDTH * 884 / 1248)) $((HEIGHT * 430 / 704)) 2   # Continue
        screen_shot window-scale-2-drives
        geometry
        check "the drives page keeps the window on the screen" \
            '[ $((wx + WIDTH)) -le 1280 ] && [ $((wy + HEIGHT)) -le 800 ]'
    fi
    if [ "$scale" = 1 ]; then
        click $((WIDTH - 28)) 19 2          # the "?" beside the flags
        about=$(xdotool search --sync --onlyvisible --name '^About$' | head -1)
        window=$about
        geometry
        click 220 $((HEIGHT - 124)) 0.5    # "Copy product information to the clipboard"
        screen_shot about-copied
    fi
    stop_session
    app_pid=""
    xvfb_pid=""
    sleep 1
done
exit "$failed"
