# Sourced by the benchmarks that read one large result: makes database $db
# (dropped first) with table f of $rows rows in five columns (integer, text,
# timestamptz, numeric, boolean) and sets text_bytes to the size of all its
# values as text. Needs PGHOST/PGPORT/PGUSER/PGPASSWORD.
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
psql -X -q -d "$db" <<SQL
CREATE TABLE f(i integer, t text, ts timestamptz, n numeric, b boolean);
INSERT INTO f
SELECT g, 'name ' || md5(g::text), timestamptz '2024-01-01 00:00:00+00' + g * interval '1 second',
       (g % 100000) / 100.0, g % 2 = 0
FROM generate_series(1, $rows) g;
VACUUM ANALYZE f;
SQL
text_bytes=$(psql -X -q -At -d "$db" -c "SELECT sum(octet_length(i::text) + octet_length(t) + octet_length(ts::text)
  + octet_length(n::text) + octet_length(b::text)) FROM f")
