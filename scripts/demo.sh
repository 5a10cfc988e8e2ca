#!/usr/bin/env bash
# Creates the demo database on the server of ENVFILE (as written by
# scripts/pgsandbox.sh) when it does not exist yet, and loads scripts/demo.sql
# into it. Running it again changes nothing.
#   scripts/demo.sh ENVFILE
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
envfile=${1:?usage: demo.sh ENVFILE}
set -a; source "$envfile"; set +a
db=${QX_DEMO_DB:-quillon_demo}

export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
psql_bin=$PG_CLIENT_BIN/psql
[ -x "$psql_bin" ] || psql_bin=psql

# psql expands :'db' only in commands read from standard input, not with -c.
exists=$(echo "SELECT 1 FROM pg_database WHERE datname = :'db'" |
  "$psql_bin" -X -At -d postgres -v ON_ERROR_STOP=1 -v db="$db")
if [ -z "$exists" ]; then
  "$psql_bin" -X -q -d postgres -v ON_ERROR_STOP=1 -v db="$db" <<'SQL'
CREATE DATABASE :"db" ENCODING 'UTF8' TEMPLATE template0;
SQL
  # Load inside one transaction; a failed load drops the half-made database so
  # the next run tries again.
  if ! "$psql_bin" -X -q -d "$db" -v ON_ERROR_STOP=1 --single-transaction \
      -f "$QX_ROOT/scripts/demo.sql" >/dev/null; then
    echo 'DROP DATABASE IF EXISTS :"db"' | "$psql_bin" -X -q -d postgres -v db="$db" || true
    echo "demo.sh: loading the demo database failed" >&2
    exit 1
  fi
  echo "Demo database $db created."
fi
# The statement statistics windows read pg_stat_statements; the server loads
# the library (scripts/pgsandbox.sh), the demo database gets the extension,
# also when it was made before.
echo 'SET client_min_messages = warning; CREATE EXTENSION IF NOT EXISTS pg_stat_statements' |
  "$psql_bin" -X -q -d "$db" -v ON_ERROR_STOP=1 >/dev/null
