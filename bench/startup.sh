#!/usr/bin/env bash
# Start-up time, bridge round-trip, size and idle memory of the real window, next to a bare
# WebKitGTK program showing the same page (see bench/shell_bench.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/bench/startup_reference ] || { echo "bench/startup.sh: build first (./scripts/build)" >&2; exit 1; }
export LIBGL_ALWAYS_SOFTWARE=1 WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1440x900x24" node bench/shell_bench.mjs
