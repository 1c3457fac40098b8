#!/usr/bin/env bash
# Every test: the Linux build, the ThreadSanitizer layers, the user interface under
# AddressSanitizer, and the Windows build under wine.
set -euo pipefail
here="$(dirname "$0")"
bash "$here/test.sh"
bash "$here/test-pluginval.sh"
bash "$here/test-tsan.sh"
bash "$here/test-asan.sh"
bash "$here/test-windows.sh"
bash "$here/test-pluginval.sh" windows
