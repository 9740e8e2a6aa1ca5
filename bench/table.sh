#!/bin/sh
# Runs every timed path of szamlazo-bench on copies of seeded working directories and prints
# the lines that carry figures and targets, for the table of a closing note.
#   bench/table.sh [-c CPUS] [-o OUTDIR] SEED_DIR...     (e.g. -c 0,1 for two cores)
# The seeds are copied to OUTDIR first (the paths change their data); locate runs on each seed too.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bench="$here/build/bench/szamlazo-bench"
cpus=""
out="${TMPDIR:-/tmp}/bench-table"
while getopts c:o: opt; do
    case $opt in
    c) cpus=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: bench/table.sh [-c CPUS] [-o OUTDIR] SEED_DIR..." >&2; exit 2; }
run() {
    if [ -n "$cpus" ]; then taskset -c "$cpus" "$bench" "$@"; else "$bench" "$@"; fi
}
mkdir -p "$out"
for seed in "$@"; do
    name=$(basename "$seed")
    work="$out/$name"
    rm -rf "$work"
    cp -r "$seed" "$work"
    rm -f "$work/.mentes_futas"     # a backup noted by an earlier start would be told at the first start
    sync                            # the copy's own writing out would slow the first saves down
    echo "== $name (cpus: ${cpus:-all}, load: $(cut -d' ' -f1-3 /proc/loadavg))"
    for cmd in "startup" "edit-invoice" "open-register" "invoice-xml --count 300" "report-invoices --count 100" \
               "print-invoices --count 300" "lists" "locate"; do
        set -- $cmd
        c=$1; shift
        echo "-- $c $*"
        run "$c" "$work" "$@" 2>&1 | grep -E "ms|/s|target|ratio|worst|x " | grep -v "^ *'" || echo "(failed)"
    done
    rm -rf "$work"
done
