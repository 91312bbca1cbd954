#!/usr/bin/env bash
# The archive figures of JournalStation side by side with the sqlite3 command line running the same
# statements on the same database file, in one run on the same machine: ratios count, not seconds.
#   bench/compare-sqlite.sh [build-dir] [rows] [saved rows] [runs]
# Prints one line per figure: what, program seconds, command-line seconds, ratio, peak memory of the
# program (maximum resident set, MB). Each side runs `runs` times (default 3) and counts its best
# time, so that other work on the machine weighs less; the peak is the largest of the runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rows=${2:-500000}
saved=${3:-100000}
runs=${4:-3}
driver=$build/bench/archive_compare
[ -x "$driver" ] || { echo "build $driver first (cmake --build $build --target archive_compare)" >&2; exit 1; }
command -v sqlite3 > /dev/null || { echo "sqlite3 is missing: tools/install-deps.sh" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: tools/install-deps.sh" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$work/program
db=$program/Reports/MessArc.db

"$driver" make-archive "$program" "$rows"
"$driver" make-files "$work/report.rpt" "$work/report.csv" "$rows"
"$driver" make-files "$work/saved.rpt" "$work/saved.csv" "$saved"
"$driver" make-archive "$work/empty" 0

now() { date +%s.%N; }
seconds_since() { awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.3f", a - b }'; }

least() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

# Runs the driver; sets prog (seconds of the operation) and peak (MB of the whole process). A
# command in `before_run` prepares each run.
run_program() {
  local i seconds kb
  prog="" peak=0
  for ((i = 0; i < runs; i++)); do
    ${before_run:-true}
    seconds=$(/usr/bin/time -f 'PEAK %M' -o "$work/time" "$driver" "$@" 2> "$work/driver.log" | tail -1)
    kb=$(awk '/^PEAK/ {print $2}' "$work/time")
    prog=$(least "$seconds" "$prog")
    if (( kb / 1024 > peak )); then peak=$(( kb / 1024 )); fi
  done
}

# Runs sqlite3 on a database with the statements of a file; sets cli (seconds).
run_cli() {
  local i start seconds
  cli=""
  for ((i = 0; i < runs; i++)); do
    ${before_run:-true}
    start=$(now)
    sqlite3 "$1" < "$2" > /dev/null
    seconds=$(seconds_since "$start")
    cli=$(least "$seconds" "$cli")
  done
}

# The report statements as the program runs them, with the engine's own case folding NOCASE in place
# of the program's (which the command line does not know), also where a column declares it.
folded="Code, EvDate COLLATE NOCASE, EvTime COLLATE NOCASE, Event COLLATE NOCASE,"
folded="$folded EvRange COLLATE NOCASE, EvDetail COLLATE NOCASE, EvSource COLLATE NOCASE"
cli_sql() {
  "$driver" sql "$1" | sed -e 's/COLLATE FOLDCASE/COLLATE NOCASE/g' \
                           -e 's/= \(:[a-z0-9]*\))/= \1 COLLATE NOCASE)/g' \
                           -e "s/select distinct \*/select distinct $folded/"
}

print_line() {
  local ratio=-
  [ "$3" != - ] && ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
  printf '%-46s %8.3f %8s %6s %7s\n' "$1" "$2" "$3" "$ratio" "$4"
}

columns="EvDate, EvTime, Event, EvRange, EvDetail, EvSource"
printf '%-46s %8s %8s %6s %7s\n' "figure ($rows rows, save $saved, best of $runs)" program sqlite3 ratio "peak MB"

run_program load "$program"
cat > "$work/load.sql" <<SQL
select * from MessArc order by Code;
begin;
delete from currentTable;
insert into currentTable($columns) select $columns from MessArc order by Code;
commit;
SQL
run_cli "$db" "$work/load.sql"
print_line "archive load through the window" "$prog" "$cli" "$peak"

for figure in events19 event1 source period; do
  case $figure in
    events19) what="report: all 19 event boxes of the Q window" ;;
    event1) what="report: one event box" ;;
    source) what="report: one source (Rpd, all units)" ;;
    period) what="report: period, all years" ;;
  esac
  run_program "$figure" "$program"
  cli_sql "$figure" > "$work/$figure.sql"
  run_cli "$db" "$work/$figure.sql"
  print_line "$what" "$prog" "$cli" "$peak"
done

run_program open "$program" "$work/report.rpt"
print_line "open a report text file ($(( $(stat -c %s "$work/report.rpt") / 1048576 )) MB)" "$prog" - "$peak"

run_program export "$program"
print_line "spreadsheet export of the loaded archive" "$prog" - "$peak"

# Both sides save into an archive that was never saved to.
fresh_archives() {
  rm -rf "$work/saving"
  cp -r "$work/empty" "$work/saving"
  cp "$work/empty/Reports/MessArc.db" "$work/imported.db"
}
before_run=fresh_archives
run_program save "$work/saving" "$saved"
cat > "$work/import.sql" <<SQL
.import --csv $work/saved.csv MessArc
update LastJVectors set JVector_Q = 1;
SQL
run_cli "$work/imported.db" "$work/import.sql"
before_run=""
print_line "archive save of $saved rows (sqlite3: .import)" "$prog" "$cli" "$peak"
