# Sourced by the Gramps benchmarks. warnings_of LOG: the count of warnings
# that Gramps' GEDCOM import reports, then (on standard error) their kinds.
warnings_of() {
  local log=$1 n
  n=$(grep -o 'GEDCOM import report: [0-9]* errors detected' "$log" | grep -o '[0-9]*' || echo 0)
  echo "$n"
  if [ "$n" != "0" ]; then
    # The report: one warning a line (the first after the count), its text,
    # blanks, then the line of the file.
    tr '\r' '\n' <"$log" | sed -n '/import report: [0-9]* errors detected/,/^$/p' |
      sed 's/.*errors detected *//; s/  .*//; /^$/d' | sort | uniq -c | sort -rn | sed 's/^/    /' >&2
  fi
}
