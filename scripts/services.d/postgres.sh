# Starts a throw-away PostgreSQL 15 cluster on 127.0.0.1 for the tests and exports
# VDV_TEST_PG_URI (postgresql://vdv:PASSWORD@127.0.0.1:PORT/vdv_test). Sourced by
# scripts/services.sh with VDV_SERVICES_DIR set; registers its stop command in VDV_STOP_HOOKS.
# Without PostgreSQL 15 it says so and the PostgreSQL tests skip.
#
# The tests' server skips the flushes to disk (fsync=off, synchronous_commit=off): it is thrown
# away. With VDV_PG_DURABLE=1 (scripts/bench) it keeps PostgreSQL's defaults, fsync and
# synchronous_commit on, as a design office's server runs, so that benchmarks wait for the disk
# as users do.

start_postgres_for_tests() {
  local bin=/usr/lib/postgresql/15/bin
  if [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
    echo "postgres.sh: PostgreSQL 15 is not installed; PostgreSQL tests will be skipped" >&2
    return 0
  fi
  local dir="$VDV_SERVICES_DIR/postgres"
  local run_as=()
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    # The server refuses to run as root: it runs as the postgres user, which must reach its folder.
    chmod 711 "$VDV_SERVICES_DIR"
    chown postgres: "$dir"
    run_as=(runuser -u postgres --)
  fi
  chmod 700 "$dir"

  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    if ! ss -Htln "sport = :$port" 2>/dev/null | grep -q .; then break; fi
  done

  local password
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=\n')
  (umask 077 && printf '%s\n' "$password" >"$dir/pwfile")
  [ ${#run_as[@]} -gt 0 ] && chown postgres: "$dir/pwfile"

  if ! "${run_as[@]}" "$bin/initdb" -D "$dir/data" -U vdv --pwfile="$dir/pwfile" --auth=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    echo "postgres.sh: initdb failed (see $dir/initdb.log); PostgreSQL tests will be skipped" >&2
    rm -f "$dir/pwfile"
    return 0
  fi
  rm -f "$dir/pwfile"
  local durability="-c fsync=off -c synchronous_commit=off"
  [ "${VDV_PG_DURABLE:-0}" = 1 ] && durability=""
  if ! "${run_as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir $durability" \
        start >/dev/null; then
    echo "postgres.sh: the server did not start (see $dir/server.log); PostgreSQL tests will be skipped" >&2
    return 0
  fi
  VDV_STOP_HOOKS+=("${run_as[*]} $bin/pg_ctl -D $dir/data -m immediate stop >/dev/null 2>&1")

  if ! PGPASSWORD="$password" "$bin/createdb" -h 127.0.0.1 -p "$port" -U vdv vdv_test >/dev/null 2>"$dir/createdb.log"; then
    echo "postgres.sh: createdb failed (see $dir/createdb.log); PostgreSQL tests will be skipped" >&2
    return 0
  fi
  export VDV_TEST_PG_URI="postgresql://vdv:$password@127.0.0.1:$port/vdv_test"
  echo "postgres.sh: PostgreSQL 15 for the tests on 127.0.0.1:$port${durability:+ ($durability)}" >&2
}

start_postgres_for_tests
