#!/usr/bin/env bash
# check_imports.sh <list> <program.exe>...
# Prints every import of the programs that the list names as missing on Windows XP SP3, and every
# program whose header asks for a newer system than XP (5.1); exit code 1 when there is one.
set -uo pipefail
list=$1
shift
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
status=0
for program in "$@"; do
  if ! header=$("$objdump" -p "$program" 2>&1); then
    echo "$program: cannot be read: $header"
    status=1
    continue
  fi
  # The imports as "library function", one a line.
  imports=$(awk '/DLL Name:/ { dll = tolower($3) }
                 /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll, $3 }' <<<"$header")
  while read -r entry _; do
    case $entry in "" | "#"*) continue ;; esac
    while read -r dll function; do
      [ -n "$dll" ] || continue
      shopt -s nocasematch
      if [[ $entry == *.dll ]]; then
        # shellcheck disable=SC2053
        [[ $dll == $entry ]] && echo "$(basename "$program"): imports $function from $dll, which Windows XP does not have"
      else
        # shellcheck disable=SC2053
        [[ $function == $entry ]] && echo "$(basename "$program"): imports $function from $dll, which Windows XP does not have"
      fi
      shopt -u nocasematch
    done <<<"$imports"
  done <"$list" | sort -u | grep . && status=1
  # Windows XP loads programs that ask for subsystem and system versions up to 5.1.
  for field in OSystem Subsystem; do
    major=$(awk -v f="Major${field}Version" '$1 == f { print $2 }' <<<"$header")
    minor=$(awk -v f="Minor${field}Version" '$1 == f { print $2 }' <<<"$header")
    if [ -z "$major" ] || [ $((major * 100 + minor)) -gt 501 ]; then
      echo "$(basename "$program"): asks for ${field} version ${major:-?}.${minor:-?}, newer than XP's 5.1"
      status=1
    fi
  done
done
exit $status
