#!/bin/sh
# Renders each manual page given and fails on any warning of the formatter.
# Exits 77 (skipped) when neither man nor groff is installed.
if command -v man >/dev/null 2>&1; then
  rendre() { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1"; }
elif command -v groff >/dev/null 2>&1; then
  rendre() { groff -man -ww -K utf8 -T utf8 "$1"; }
else
  echo "neither man nor groff is installed: manual pages not checked"
  exit 77
fi
statut=0
for page in "$@"; do
  avertissements=$(rendre "$page" 2>&1 >/dev/null)
  if [ -n "$avertissements" ]; then
    echo "$page:"
    echo "$avertissements"
    statut=1
  fi
  # A page that renders to nothing is broken too.
  if [ -z "$(rendre "$page" 2>/dev/null)" ]; then
    echo "$page: renders to nothing"
    statut=1
  fi
done
exit $statut
