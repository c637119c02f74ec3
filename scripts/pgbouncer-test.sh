#!/usr/bin/env bash
# A private PgBouncer for tests, pooling per transaction in front of a test PostgreSQL.
#   pgbouncer-test.sh start DIR PORT PGPORT [PID]
#                               serves every database of 127.0.0.1:PGPORT (as "postgres") on
#                               127.0.0.1:PORT in transaction pool mode, POOL_SIZE (default 2)
#                               server connections per database. With PID, it is stopped and its
#                               files removed once that process has gone, however it ended.
#   pgbouncer-test.sh stop DIR  stops it
# PgBouncer refuses to run as root, so as root it runs as the "postgres" user.
set -euo pipefail
bin=${PGBOUNCER_BIN:-/usr/sbin/pgbouncer}
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start DIR PORT PGPORT [PID] | stop DIR" >&2; exit 2; }
[ -x "$bin" ] || { echo "PgBouncer is not installed ($bin missing)" >&2; exit 3; }

case "$cmd" in
  start)
    port=${3:?port missing}
    pgport=${4:?PostgreSQL port missing}
    [[ $port =~ ^[0-9]+$ && $pgport =~ ^[0-9]+$ ]] || { echo "ports must be numbers" >&2; exit 2; }
    mkdir -p "$dir"
    cat >"$dir/pgbouncer.ini" <<INI
[databases]
* = host=127.0.0.1 port=$pgport user=postgres

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
unix_socket_dir =
auth_type = any
pool_mode = transaction
default_pool_size = ${POOL_SIZE:-2}
max_client_conn = 1000
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
INI
    if [ "$(id -u)" = 0 ]; then
      echo "user = postgres" >>"$dir/pgbouncer.ini"
      chown postgres "$dir"
    fi
    "$bin" -d -q "$dir/pgbouncer.ini" || { cat "$dir/pgbouncer.log" >&2 2>/dev/null; exit 1; }
    for _ in $(seq 100); do
      if [ -s "$dir/pgbouncer.pid" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
      sleep 0.1
    done
    [ -s "$dir/pgbouncer.pid" ] || { cat "$dir/pgbouncer.log" >&2 2>/dev/null; exit 1; }
    if [ -n "${5:-}" ]; then
      [[ $5 =~ ^[0-9]+$ ]] || { echo "PID must be a number" >&2; exit 2; }
      bouncer=$(cat "$dir/pgbouncer.pid")
      setsid bash -c "while kill -0 $5 2>/dev/null; do sleep 1; done
        kill $bouncer 2>/dev/null
        rm -f \"$dir/pgbouncer.ini\" \"$dir/pgbouncer.log\" \"$dir/pgbouncer.pid\"" \
        </dev/null >/dev/null 2>&1 &
    fi
    ;;
  stop)
    if [ -s "$dir/pgbouncer.pid" ]; then
      bouncer=$(cat "$dir/pgbouncer.pid")
      kill "$bouncer" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$bouncer" 2>/dev/null || break; sleep 0.1; done
    fi
    ;;
  *)
    echo "usage: $0 start DIR PORT PGPORT [PID] | stop DIR" >&2; exit 2 ;;
esac
