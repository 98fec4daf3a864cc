#!/usr/bin/env bash
# The canvas with a 500-node project in the real window, next to the bare node-graph library and
# an empty project (see bench/canvas_bench.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/tessaloom ] || { echo "bench/canvas.sh: build first (./scripts/build)" >&2; exit 1; }
# The product's own rendering mode: compositing stays as the app sets it (no GPU here: Mesa renders in software).
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1440x900x24" node bench/canvas_bench.mjs
