#!/usr/bin/env bash
# The gallery over 100,000 saved generations and the model browser against the loopback fake of
# the model service, in the real window, each next to its reference (see bench/panels_bench.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/tessaloom ] || { echo "bench/panels.sh: build first (./scripts/build)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "bench/panels.sh: sqlite3 is missing (./scripts/setup)" >&2; exit 1; }
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1440x900x24" node bench/panels_bench.mjs
