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

# server_of DBS COMMAND... runs the command once and prints what the server
# did for it in the databases DBS (names separated by commas): "statements=N
# server_ms=T", T the planning and execution time of its statements as the
# server counted them (pg_stat_statements, planning tracked for the
# command's own sessions).
server_of() {
  local dbs=$1
  shift
  psql -X -q -At -d "${dbs%%,*}" -c 'SELECT pg_stat_statements_reset()' >/dev/null
  PGOPTIONS="${PGOPTIONS:-} -c pg_stat_statements.track_planning=on" "$@" >/dev/null
  psql -X -q -At -d "${dbs%%,*}" -c "SELECT 'statements=' || COALESCE(sum(s.calls), 0)
    || ' server_ms=' || round(COALESCE(sum(s.total_plan_time + s.total_exec_time), 0)::numeric, 1)
    FROM pg_stat_statements s JOIN pg_database d ON d.oid = s.dbid
    WHERE d.datname = ANY (string_to_array('$dbs', ',')) AND s.query NOT LIKE '%pg_stat_statements%'"
}

# server_median_of N DBS COMMAND...: server_of run N times, the median of
# its server_ms and the statements of the last run.
server_median_of() {
  local n=$1 db=$2 out times=() last
  shift 2
  for _ in $(seq 1 "$n"); do
    out=$(server_of "$db" "$@")
    times+=("${out#* server_ms=}")
    last=${out%% *}
  done
  echo "$last server_ms=$(printf '%s\n' "${times[@]}" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}')"
}
