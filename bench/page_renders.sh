#!/usr/bin/env bash
# Page views: how many node views re-render per status update of one running node on a
# 200-node canvas, next to a reference view that reads the whole node list.
set -euo pipefail
cd "$(dirname "$0")/../web"
NO_COLOR=1 npx vitest run --config vitest.bench.config.ts --reporter=dot 2>&1 | grep -E "renders per status update|^ratio"
