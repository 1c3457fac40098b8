#!/usr/bin/env bash
# Builds the instrument and starts the standalone program.
set -euo pipefail
source "$(dirname "$0")/env.sh"

bash "$root/scripts/install-deps.sh"
configure_and_build

app="$build_dir/standalone/ovrix Tessara"
if [ -x "$app" ]; then
    exec "$app"
fi
echo "Built the libraries, tools and tests; the standalone program is not part of the build yet."
