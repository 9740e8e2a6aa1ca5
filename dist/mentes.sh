#!/bin/sh
# Backup, restore and restart of the working directory's data (run in the working directory):
#   sh mentes.sh NAME backup [> LOGFILE]      writes mentes/backup-NAME.tar.xz
#   sh mentes.sh ARCHIVE check [> LOGFILE]    checks the archive as a restore would, changes nothing
#   sh mentes.sh ARCHIVE restore [> LOGFILE]  puts the archive's data back; the data it replaces
#                                             is kept as mentes/backup-visszatoltes_elott_*.tar.xz
#   sh mentes.sh restart [> LOGFILE]          starts the program again once it has ended
# Messages go to LOGFILE, one line each: "date time mentes.sh ACTION: text", where the last line
# of a run that succeeded begins with "kész:" (backup), "rendben:" (check) or "betöltve:"
# (restore); the exit status is 0 then and 1 on a failure, whose reason is the last line (the
# last two on a full disk, which also say what to do). The program waits for backups and
# checks; a restore runs after it has ended, and the next start reads its outcome here.
#
# The database is copied with sqlite3's online backup, a consistent snapshot even while the
# program keeps working on it, so its -wal and -shm files are never archived. Runs of this
# script take turns on a lock; a restore and a restart wait until no process holds the
# database open, and a backup waits while another process has the database locked.

DB=szamla_fp_5_0_0_2018_utf8.db
# A restored database must hold these tables, and its settings table a row.
REQUIRED_TABLES="system mszkifej mktet ugyfelek cikktorzs"
EXTRAS="logo.jpg online.conf"    # keep allowed_member in step
PROGRAM=../build/szamlazo
WAIT_SECONDS=120
# How long sqlite3 waits for a lock that another process holds on the database.
BUSY_MS=60000

# The action is the second word after a name, else "restart" alone; so no name (empty, with
# blanks, starting with "-" or called "restart") can change what is done.
arg1="$1"
log=/dev/null
case "$2" in
    backup | restore | check)
        action="$2"
        [ "$3" = ">" ] && [ -n "$4" ] && log="$4"
        ;;
    *)
        action="$1"
        [ "$2" = ">" ] && [ -n "$3" ] && log="$3"
        ;;
esac
# The database, its archives and the restore's files hold the technical user's secrets.
umask 077
exec >>"$log" 2>&1

say() {
    echo "$(date '+%Y.%m.%d %H:%M:%S') mentes.sh $action: $*"
}

stage=""
work=""
cleanup() {
    [ -n "$stage" ] && rm -rf -- "$stage"
    [ -n "$work" ] && rm -rf -- "$work"
    stage=""
    work=""
}

# Ends the run with its reason; the temporary files go first, so that on a nearly full disk the
# reason can be written.
fail() {
    cleanup
    say "$*"
    exit 1
}

mkdir -p mentes || fail "a mentes könyvtár nem hozható létre"
[ -w mentes ] && [ -x mentes ] || fail "Nincs írási jog: $(pwd)/mentes"
chmod 700 mentes 2>/dev/null || fail "a mentes könyvtár jogai nem állíthatók"
exec 9>mentes/.lock || fail "a zár nem nyitható meg"

# Removes the temporary folders (made by mktemp below, so named by its pattern) that a run killed
# before its end left in mentes/. Runs make them only while they hold the lock, so a run that
# holds it finds none of them in use. Other names, and anything but a folder of ours, stay.
remove_leftovers() {
    for d in mentes/.betoltes.* mentes/.mentes.*; do
        case "${d#mentes/}" in
            .betoltes.?????? | .mentes.??????) ;;
            *) continue ;;
        esac
        case "${d##*.}" in
            *[!A-Za-z0-9]*) continue ;;
        esac
        if [ -d "$d" ] && [ ! -L "$d" ] && [ -O "$d" ]; then
            rm -rf -- "$d"
        fi
    done
}

lock() {
    flock 9 || fail "a zár nem szerezhető meg"
    remove_leftovers
}

# Processes that have the database open (own processes only, which is all we need).
holders() {
    dir=$(pwd -P) || return 0
    pattern=$(printf '%s/%s' "$dir" "$DB" | sed 's/[][*?\\]/\\&/g')
    find /proc/[0-9]*/fd -maxdepth 1 -lname "$pattern" 2>/dev/null | head -n 1
}

wait_for_program_end() {
    n=0
    while [ -n "$(holders)" ]; do
        n=$((n + 1))
        [ "$n" -gt "$WAIT_SECONDS" ] && return 1
        sleep 1
    done
    return 0
}

trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# Runs a step's command and keeps what it says on its error output in $errors, in English
# whatever the user's language, so that a full disk can be told.
run_step() {
    errors=$(LC_ALL=C "$@" 2>&1 >/dev/null)
}

# The room in KB that the step being run needs at least: 256 (as the program judges a nearly
# full disk) unless the step knows more.
need=256

# A file's size in KB, rounded up; 0 when there is no such file.
size_kb() {
    if [ -f "$1" ]; then echo $(( $(wc -c <"$1") / 1024 + 1 )); else echo 0; fi
}

# True when the failed step ran out of room: its tool says so, or the disk of the working
# directory has less room than the step needs (sqlite3 gives the room back as it fails).
disk_full() {
    case "$errors" in
        *"No space left on device"*) return 0 ;;
    esac
    free=$(df -Pk -- . 2>/dev/null | awk 'NR == 2 { print $4 }')
    [ -n "$free" ] && [ "$free" -lt "$need" ]
}

# Ends a failed step with its reason: a full disk is told as such, any other failure by the
# tool's words and then ours.
step_failed() {
    full=no
    disk_full && full=yes
    cleanup
    if [ "$full" = yes ]; then
        say "Megtelt a lemez: nincs szabad hely a(z) $(pwd) mappában."
        fail "Szabadítson fel helyet a lemezen, és próbálja újra."
    fi
    [ -n "$errors" ] && printf '%s\n' "$errors"
    fail "$*"
}

# Writes mentes/backup-NAME.tar.xz from the current data; the caller holds the lock. With "raw"
# a database that sqlite3 cannot read (a damaged one about to be replaced) is kept as it is.
make_archive() {
    name="$1"
    work=$(mktemp -d mentes/.mentes.XXXXXX) || fail "nincs ideiglenes könyvtár"
    mkdir "$work/data" || fail "nincs ideiglenes könyvtár"
    # the copy takes the room of the database and of its write-ahead log
    need=$(( $(size_kb "$DB") + $(size_kb "$DB-wal") ))
    if ! run_step sqlite3 -bail -cmd ".timeout $BUSY_MS" "$DB" ".backup '$work/data/$DB'"; then
        { [ "$2" = raw ] && ! disk_full; } || step_failed "az adatbázis nem menthető"
        [ -n "$errors" ] && printf '%s\n' "$errors"
        rm -f -- "$work/data/$DB"
        run_step cp -p -- "$DB" "$work/data/$DB" || step_failed "az adatbázis nem menthető"
    fi
    need=256
    for f in $EXTRAS; do
        if [ -f "$f" ] && [ ! -L "$f" ]; then
            run_step cp -p -- "$f" "$work/data/$f" || step_failed "nem másolható: $f"
        fi
    done
    target="mentes/backup-$name.tar.xz"
    errors=$(cd "$work/data" && LC_ALL=C tar -cJf ../archive -- * 2>&1 >/dev/null) \
        || step_failed "az archívum nem írható"
    mv -f -- "$work/archive" "$target" || fail "az archívum nem írható: $target"
    rm -rf -- "$work"
    work=""
}

backup() {
    name="$arg1"
    case "$name" in
        */*) fail "hibás mentési azonosító: $name" ;;
    esac
    [ -f "$DB" ] || fail "nincs adatbázis: $DB"
    lock
    make_archive "$name"
    say "kész: $target"
}

# True when the file is a database of this program: its tables are there and the settings
# table holds a row. An empty file or another program's database is not.
program_database() {
    for t in $REQUIRED_TABLES; do
        found=$(sqlite3 -bail "$1" "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = '$t';" 2>/dev/null) \
            || return 1
        [ "$found" = 1 ] || return 1
    done
    rows=$(sqlite3 -bail "$1" "SELECT count(*) FROM system;" 2>/dev/null) || return 1
    [ -n "$rows" ] && [ "$rows" -gt 0 ]
}

# Only these plain files may come back, into the working directory itself.
allowed_member() {
    case "${1#./}" in
        "$DB" | logo.jpg | online.conf) return 0 ;;
    esac
    return 1
}

# Checks the archive named by the first argument and unpacks it into $stage; the caller holds
# the lock. Fails with the reason when a restore could not take it.
unpack_archive() {
    archive="$arg1"
    [ -n "$archive" ] || fail "nincs megadva a mentés"
    case "$archive" in
        /*) ;;
        *) archive="./$archive" ;;
    esac
    [ -f "$archive" ] || fail "nincs ilyen mentés: $archive"
    list=$(tar -tJf "$archive") || fail "nem olvasható archívum: $archive"
    found=""
    old_ifs=$IFS
    IFS='
'
    for m in $list; do
        case "$m" in
            ./) continue ;;
        esac
        allowed_member "$m" || { IFS=$old_ifs; fail "ismeretlen elem az archívumban: $m"; }
        [ "${m#./}" = "$DB" ] && found=yes
    done
    IFS=$old_ifs
    [ -n "$found" ] || fail "az archívumban nincs adatbázis"

    stage=$(mktemp -d mentes/.betoltes.XXXXXX) || fail "nincs ideiglenes könyvtár"
    run_step tar -xJf "$archive" -C "$stage" --no-same-owner --no-same-permissions \
        || step_failed "az archívum nem bontható ki"
    for m in "$DB" $EXTRAS; do
        if [ -e "$stage/$m" ] || [ -L "$stage/$m" ]; then
            { [ -f "$stage/$m" ] && [ ! -L "$stage/$m" ]; } || fail "nem közönséges fájl: $m"
        fi
    done
    # The unpacked copy is read as a file that nothing changes: sqlite3 then makes no -shm or -wal
    # file beside it, which a disk that the copy has just filled would refuse.
    unpacked="file:$stage/$DB?immutable=1"
    if ! integrity=$(LC_ALL=C sqlite3 -bail "$unpacked" "PRAGMA integrity_check;" 2>&1); then
        # a damaged file says so; any other error on a nearly full disk is the full disk's
        case "$integrity" in
            *"malformed"* | *"not a database"*) ;;
            *) disk_full && step_failed "az adatbázis nem ellenőrizhető" ;;
        esac
    fi
    [ "$integrity" = ok ] || fail "sérült adatbázis a mentésben: $integrity"
    program_database "$unpacked" || fail "a mentésben nem a program adatbázisa van: $archive"
}

check() {
    lock
    unpack_archive
    cleanup
    say "rendben: $archive"
}

restore() {
    lock
    unpack_archive
    wait_for_program_end || fail "a program még fut, a betöltés elmaradt"
    # The data being replaced is kept first, as an archive that can be restored.
    if [ -f "$DB" ]; then
        make_archive "visszatoltes_elott_$(date '+%y%m%d_%H%M%S')" raw
        say "a betöltés előtti adatok: $target"
    fi
    # The old database's journal files must not be applied to the restored one.
    rm -f -- "$DB-wal" "$DB-shm" "$DB-journal"
    chmod 600 "$stage/$DB" || fail "az adatbázis jogai nem állíthatók"
    mv -f -- "$stage/$DB" "$DB" || fail "az adatbázis nem írható"
    for f in $EXTRAS; do
        [ -f "$stage/$f" ] && { mv -f -- "$stage/$f" "$f" || fail "nem írható: $f"; }
    done
    say "betöltve: $archive"
}

restart() {
    # The restore is started first; give it the lock before we queue behind it.
    sleep 1
    lock
    wait_for_program_end || fail "a program még fut"
    flock -u 9
    [ -x "$PROGRAM" ] || fail "a program nem található: $PROGRAM"
    say "indítás"
    nohup "$PROGRAM" >/dev/null 2>&1 </dev/null 9>&- &
}

case "$action" in
    backup) backup ;;
    restore) restore ;;
    check) check ;;
    restart) restart ;;
    *) fail "ismeretlen művelet" ;;
esac
exit 0
