#!/bin/sh
# Checks an invoice document against the schema: sh xmlchk.sh SCHEMA DOCUMENT
# The verdict goes to valid.txt ("DOCUMENT validates" on success, the errors otherwise).
xmllint --noout --schema "$1" "$2" > valid.txt 2>&1
exit 0
