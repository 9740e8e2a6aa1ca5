#!/bin/sh
# Plays one sound effect: sh hang.sh FILE [> LOGFILE]
# The program does not wait for it and reads nothing back; without a player or a sound
# device it ends quietly.
file="$1"
log=/dev/null
if [ "$2" = ">" ] && [ -n "$3" ]; then
    log="$3"
fi
if ! command -v aplay >/dev/null 2>&1; then
    exit 0
fi
aplay -q -- "$file" >"$log" 2>&1 || true
exit 0
