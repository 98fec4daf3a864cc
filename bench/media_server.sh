#!/usr/bin/env bash
# The media server next to nginx (Debian's package) on loopback, serving the same files:
# throughput of 1 MiB ranges at random offsets of a 1 GiB file and of whole-file transfers,
# as ratios to nginx, and the server's peak resident memory (VmHWM) while it streams a 2 GiB
# file. Goals: at least 0.5 of nginx's throughput on both, under 64 MiB peak memory.
set -euo pipefail
[ -n "${MEDIA_BENCH_TRACE:-}" ] && set -x
cd "$(dirname "$0")/.."

LOAD=build/bench/media_load
SERVE=build/bench/media_serve
[ -x "$LOAD" ] && [ -x "$SERVE" ] || { echo "media_server.sh: build first (./scripts/build)" >&2; exit 1; }
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
SECONDS_PER_RUN=${MEDIA_BENCH_SECONDS:-2}
ROUNDS=${MEDIA_BENCH_ROUNDS:-5}
CONNECTIONS=${MEDIA_BENCH_CONNECTIONS:-4}

work=$(mktemp -d /tmp/media-bench-XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The served files, sparse so that making them costs nothing.
docs="$work/home/Documents"
outputs="$docs/Tessaloom/Outputs"
mkdir -p "$outputs" "$work/config"
chmod -R 755 "$work/home"
truncate -s 1G "$outputs/range.mp4"
truncate -s 64M "$outputs/whole.mp4"
truncate -s 2G "$outputs/large.mp4"
chmod 644 "$outputs"/*.mp4
# Read each once so that both servers start from a warm page cache.
cat "$outputs"/*.mp4 >/dev/null

# Percent-encoded as the page writes media URLs: the absolute path as one segment.
encode() { printf '/%s' "$(printf '%s' "$1" | sed -e 's|%|%25|g' -e 's|/|%2F|g' -e 's| |%20|g')"; }

start_ours() {
  local log=$1
  HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$SERVE" 2>"$log" &
  pids+=($!)
  local pid=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$log" 2>/dev/null && break
    sleep 0.05
  done
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)$|\1|p' "$log")
  [ -n "$port" ] || { echo "media server did not start: $(cat "$log")" >&2; exit 1; }
  server_pid=$pid
}

start_nginx() {
  nginx_port=$("$LOAD" --free-port)
  mkdir -p "$work/nginx/logs" "$work/nginx/tmp"
  cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  tcp_nodelay on;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/tmp/body;
  proxy_temp_path $work/nginx/tmp/proxy;
  fastcgi_temp_path $work/nginx/tmp/fastcgi;
  uwsgi_temp_path $work/nginx/tmp/uwsgi;
  scgi_temp_path $work/nginx/tmp/scgi;
  types { video/mp4 mp4; }
  server {
    listen 127.0.0.1:$nginx_port reuseport;
    root $outputs;
  }
}
CONF
  "$NGINX" -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/logs/error.log" -g 'daemon off;' &
  pids+=($!)
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$nginx_port/whole.mp4" -r 0-0 && break
    sleep 0.05
  done
}

figure() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

start_ours "$work/serve.log"
start_nginx
ours_port=$port

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# The two servers take turns, several short rounds each, and each side's median counts: the
# machine's other load then weighs on both alike.
measure() {  # name, our target, nginx target, size, mode
  local ours=() theirs=() out
  for _ in $(seq "$ROUNDS"); do
    out=$("$LOAD" --port "$ours_port" --target "$2" --size "$4" --mode "$5" \
      --connections "$CONNECTIONS" --seconds "$SECONDS_PER_RUN")
    ours+=("$(figure mib_per_s "$out")")
    out=$("$LOAD" --port "$nginx_port" --target "$3" --size "$4" --mode "$5" \
      --connections "$CONNECTIONS" --seconds "$SECONDS_PER_RUN")
    theirs+=("$(figure mib_per_s "$out")")
  done
  local a b
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  printf '%-34s media server %9.1f MiB/s  nginx %9.1f MiB/s  ratio %s (goal >= 0.50)\n' \
    "$1" "$a" "$b" "$(ratio "$a" "$b")"
}

echo "$CONNECTIONS connections, median of $ROUNDS alternating ${SECONDS_PER_RUN}s runs, files in the page cache"
measure "1 MiB ranges, random offsets, 1 GiB" "$(encode "$outputs/range.mp4")" /range.mp4 $((1 << 30)) range
measure "whole-file transfers, 64 MiB" "$(encode "$outputs/whole.mp4")" /whole.mp4 $((64 << 20)) whole

# Peak memory: a fresh server process streams the 2 GiB file to two players at once.
start_ours "$work/serve-memory.log"
"$LOAD" --port "$port" --target "$(encode "$outputs/large.mp4")" --size $((2 << 30)) --mode whole \
  --connections 2 --requests-per-connection 1 --seconds 600 >/dev/null
hwm_kib=$(awk '/^VmHWM/ { print $2 }' "/proc/$server_pid/status")
awk -v k="$hwm_kib" 'BEGIN { printf "%-34s media server %9.1f MiB peak resident (VmHWM)  goal < 64 MiB\n", "streaming a 2 GiB file, twice", k / 1024 }'
