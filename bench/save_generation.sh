#!/usr/bin/env bash
# save_generation_result downloading a 1 GiB file from nginx (Debian's package) on loopback,
# side by side with `curl -o` of the same file: wall time as a ratio to curl (goal <= 1.2) and
# the command's peak resident memory (goal: flat, under 64 MiB).
set -euo pipefail
cd "$(dirname "$0")/.."

DRIVER=build/bench/save_generation_driver
[ -x "$DRIVER" ] || { echo "save_generation.sh: build first (./scripts/build)" >&2; exit 1; }
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
ROUNDS=${SAVE_BENCH_ROUNDS:-5}

work=$(mktemp -d /tmp/save-bench-XXXXXX)
chmod 755 "$work"
nginx_pid=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The served file is sparse, so making it costs nothing; read once for a warm page cache.
mkdir -p "$work/www" "$work/home" "$work/config" "$work/curl" "$work/nginx/logs" "$work/nginx/tmp"
truncate -s 1G "$work/www/result.mp4"
chmod -R 755 "$work/www"
cat "$work/www/result.mp4" >/dev/null

port=$("$DRIVER" --free-port)
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/nginx/tmp/body;
  proxy_temp_path $work/nginx/tmp/proxy;
  fastcgi_temp_path $work/nginx/tmp/fastcgi;
  uwsgi_temp_path $work/nginx/tmp/uwsgi;
  scgi_temp_path $work/nginx/tmp/scgi;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
"$NGINX" -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/logs/error.log" -g 'daemon off;' &
nginx_pid=$!
url="http://127.0.0.1:$port/result.mp4"
for _ in $(seq 100); do
  curl -s -o /dev/null -r 0-0 "$url" && break
  sleep 0.05
done

now() { date +%s.%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Both write into the same folder tree, take turns, and each side's median counts.
ours=() theirs=() peaks=()
for _ in $(seq "$ROUNDS"); do
  start=$(now)
  out=$(HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$DRIVER" "$url" video)
  end=$(now)
  ours+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  peaks+=("$(sed -n 's/.*peak_kib=\([0-9]*\).*/\1/p' <<<"$out")")
  saved=$(sed -n 's/.*path=\(.*\)$/\1/p' <<<"$out")
  [ "$(stat -c %s "$saved")" = $((1 << 30)) ] || { echo "saved file has the wrong size" >&2; exit 1; }
  rm -f "$saved"

  start=$(now)
  curl -s -o "$work/curl/result.mp4" "$url"
  end=$(now)
  theirs+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  rm -f "$work/curl/result.mp4"
done

a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
echo "median of $ROUNDS alternating runs, 1 GiB from nginx on loopback"
awk -v a="$a" -v b="$b" 'BEGIN { printf "%-40s %6.2f s  curl -o %6.2f s  ratio %.2f (goal <= 1.20)\n", "save_generation_result, 1 GiB", a, b, (b > 0 ? a / b : 0) }'
awk -v k="$peak" 'BEGIN { printf "%-40s %6.1f MiB peak resident  goal < 64 MiB\n", "save_generation_result, 1 GiB", k / 1024 }'
