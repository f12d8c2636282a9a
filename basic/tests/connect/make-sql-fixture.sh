#!/bin/sh
# Makes the database the SQL procedure tests query through ODBC, and what the sqlite3
# tool answers for the same statements (queries.txt: name, tab, statement), so the tests
# compare the engine's answers with an independent reader of the same file.
#   all_rows.expected, heavy.expected  rows, tab-separated, NULL as <null>
#   update.expected                   rows the update changed
#   updated_rows.expected             all_rows after the update, ';'-separated, NULL empty
#   tables.expected, columns.expected the catalog as sqlite3 lists it
set -eu
here=$(dirname "$0")
out=$1
mkdir -p "$out"
rm -f "$out/people.db" "$out/updated.db"
sqlite3 "$out/people.db" < "$here/people.sql"
query() { sed -n "s/^$1	//p" "$here/queries.txt"; }
tab=$(printf '\t')
for name in all_rows heavy; do
  sqlite3 -separator "$tab" -nullvalue '<null>' "$out/people.db" "$(query "$name")" > "$out/$name.expected"
done
cp "$out/people.db" "$out/updated.db"
sqlite3 "$out/updated.db" "$(query update); SELECT changes();" > "$out/update.expected"
sqlite3 -separator ';' -nullvalue '' "$out/updated.db" "$(query all_rows)" > "$out/updated_rows.expected"
sqlite3 "$out/people.db" "$(query tables)" > "$out/tables.expected"
sqlite3 -separator "$tab" "$out/people.db" "$(query columns)" > "$out/columns.expected"
