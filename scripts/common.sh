# Shared settings of the scripts; sourced, not run.
QX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
# The client tools (psql, pg_dump, pg_restore, pg_isready) are always the
# system's PostgreSQL 15: a server build fetched by scripts/pgserver.sh
# (PG_BIN then) carries none.
PG_CLIENT_BIN=${PG_CLIENT_BIN:-/usr/lib/postgresql/15/bin}

# ccache: key on paths relative to the checkout, so a clean clone in another
# folder still hits; tolerate the precompiled header.
export CCACHE_BASEDIR="$QX_ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

qx_jobs() { echo "${QX_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }
