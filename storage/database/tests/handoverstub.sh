#!/bin/sh
# A stand-in for the hand-over program of the transfer files: it records how it was started
# (its argument vector, one argument a line, then its working folder) in handover-record.txt of
# its working folder, written whole through a temporary name.
{
  printf '%s\n' "$0" "$@"
  pwd
} > handover-record.tmp && mv handover-record.tmp handover-record.txt
