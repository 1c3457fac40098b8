#!/usr/bin/env bash
# Builds the instrument and starts the standalone program (on a virtual display when there
# is no display to show it on).
set -euo pipefail
source "$(dirname "$0")/env.sh"

bash "$root/scripts/install-deps.sh"
configure_and_build linux

app="$build_dir/ovrix Tessara"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting the standalone program under xvfb-run."
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app"
fi
exec "$app"
