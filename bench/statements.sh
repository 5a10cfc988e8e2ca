# Sourced by a benchmark's run.sh: statements_of DB COMMAND... runs the
# command once and prints how many statements it sent to database DB, as
# the server counted them (pg_stat_statements, which the benchmark server
# loads; DB must have the extension). Each statement sent on its own is one
# round trip.
statements_of() {
  local db=$1
  shift
  psql -X -q -At -d "$db" -c 'SELECT pg_stat_statements_reset()' >/dev/null
  "$@" >/dev/null
  psql -X -q -At -d "$db" -c "SELECT COALESCE(sum(s.calls), 0) FROM pg_stat_statements s
    JOIN pg_database d ON d.oid = s.dbid WHERE d.datname = '$db' AND s.query NOT LIKE '%pg_stat_statements%'"
}
