#!/bin/sh
# Runs every timed path of szamlazo-bench on copies of seeded working directories and prints
# the lines that carry figures and targets, for the table of a closing note.
#   bench/table.sh [-c CPUS] [-o OUTDIR] [-l LOCATE_SEED] SEED_DIR...     (e.g. -c 0,1 for two cores)
# The table is made at 10 000, 100 000 and 300 000 invoices (seed DIR --invoices N); locate runs on
# its own seed of 100 000 customers and products (seed DIR --invoices 10000 --customers 100000
# --products 100000), given with -l. Every seed is copied to OUTDIR first (the paths change its data).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bench="$here/build/bench/szamlazo-bench"
cpus=""
locate=""
out="${TMPDIR:-/tmp}/bench-table"
while getopts c:o:l: opt; do
    case $opt in
    c) cpus=$OPTARG ;;
    l) locate=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || [ -n "$locate" ] || { echo "usage: bench/table.sh [-c CPUS] [-o OUTDIR] [-l LOCATE_SEED] SEED_DIR..." >&2; exit 2; }
run() {
    if [ -n "$cpus" ]; then taskset -c "$cpus" "$bench" "$@"; else "$bench" "$@"; fi
}
# copy SEED: a fresh copy of the seed in $work
copy() {
    work="$out/$(basename "$1")"
    rm -rf "$work"
    cp -r "$1" "$work"
    rm -f "$work/.mentes_futas"     # a backup noted by an earlier start would be told at the first start
    sync                            # the copy's own writing out would slow the first saves down
    echo "== $(basename "$1") (cpus: ${cpus:-all}, load: $(cut -d' ' -f1-3 /proc/loadavg))"
}
# timed COMMAND [ARGS]: one timed path on $work, its figures and targets
timed() {
    c=$1; shift
    echo "-- $c $*"
    run "$c" "$work" "$@" 2>&1 | grep -E "ms|/s|target|worst|x " | grep -v "^ *'" || echo "(failed)"
}
mkdir -p "$out"
for seed in "$@"; do
    copy "$seed"
    for cmd in "startup" "edit-invoice" "open-register" "invoice-xml --count 300" "report-invoices --count 100" \
               "print-invoices --count 300" "lists" "import"; do
        timed $cmd
    done
    rm -rf "$work"
done
if [ -n "$locate" ]; then
    copy "$locate"
    timed locate
    rm -rf "$work"
fi
