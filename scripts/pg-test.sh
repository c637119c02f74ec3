#!/usr/bin/env bash
# A private PostgreSQL 15 instance for tests.
#   pg-test.sh start DIR PORT [PID]
#                               initialises DIR/data (once) and starts the server on 127.0.0.1:PORT,
#                               its socket in DIR/socket; trust authentication for local peers only.
#                               With PID, the server is stopped and its files removed once that
#                               process has gone, however it ended (a crashed or killed test).
#   pg-test.sh stop DIR         stops it (fast shutdown)
# PostgreSQL refuses to run as root, so as root the server runs as the "postgres" user.
set -euo pipefail
bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start DIR PORT | stop DIR" >&2; exit 2; }
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL 15 is not installed ($bin/pg_ctl missing)" >&2; exit 3; }

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
  start)
    port=${3:?port missing}
    mkdir -p "$dir/data" "$dir/socket"
    if [ "$(id -u)" = 0 ]; then
      chmod 755 "$dir"
      chown postgres "$dir" "$dir/data" "$dir/socket"
    fi
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      as_owner "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
      cat >"$dir/data/pg_hba.conf" <<HBA
local all all trust
host all all 127.0.0.1/32 trust
host all all ::1/128 trust
HBA
      [ "$(id -u)" = 0 ] && chown postgres "$dir/data/pg_hba.conf"
    fi
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $port -k $dir/socket -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=50 -c shared_buffers=32MB" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    if [ -n "${4:-}" ]; then
      [[ $4 =~ ^[0-9]+$ ]] || { echo "PID must be a number" >&2; exit 2; }
      stopper="\"$bin/pg_ctl\" -D \"$dir/data\" -m immediate -w stop"
      [ "$(id -u)" = 0 ] && stopper="runuser -u postgres -- $stopper"
      setsid bash -c "while kill -0 $4 2>/dev/null; do sleep 1; done
        if [ -f \"$dir/data/postmaster.pid\" ]; then $stopper; fi
        rm -rf \"$dir/data\" \"$dir/socket\" \"$dir/server.log\" \"$dir/initdb.log\"" \
        </dev/null >/dev/null 2>&1 &
    fi
    ;;
  stop)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  *)
    echo "usage: $0 start DIR PORT [PID] | stop DIR" >&2; exit 2 ;;
esac
