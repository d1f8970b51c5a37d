#!/usr/bin/env bash
# Kills a save at each of its steps and checks that the family's name always
# opens to the old family or the new one. Two savers, each run under strace,
# which kills the process with SIGKILL on entry to its k-th file system call
# of one kind (open/creat, write, fsync, rename, link, unlink), the steps
# taken from a clean run:
#   save     bench_save_kill: the program's Save, with the backup
#   convert  kinhaven-cli convert NEW.kdf TARGET.kdf (Save As over a file)
# Then two convert runs at once to one target, ROUNDS times: the target must
# be one of the two families whole.
# Prints one table row per kill (step, call, what the name opened to, what
# was left beside it) and a summary line per saver.
# Usage: bench/save_kill.sh [BUILD_DIR] [KILLS] [ROUNDS]  (build/native, 40, 200)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"
kills="${2:-40}"
rounds="${3:-200}"
cli="$build/src/cli/kinhaven-cli"
saver="$build/bench/bench_save_kill"
[ -x "$cli" ] && [ -x "$saver" ] || { echo "no $cli or $saver: build first" >&2; exit 2; }
command -v strace >/dev/null || { echo "strace is not installed (apt-get install -y strace)" >&2; exit 2; }
ged=tests/data/gedcom
[ -d "$ged" ] || { echo "no $ged: run from the repository's top folder" >&2; exit 2; }
work=$(mktemp -d /tmp/kh-kill.XXXXXX)
trap '[ -n "${KH_KEEP:-}" ] || rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
cli=$(realpath "$cli")
saver=$(realpath "$saver")

# The old family (kennedy) and the new one (royal92), as version-140 files.
"$cli" convert "$ged/kennedy.ged" "$work/old.kdf" >/dev/null 2>&1
"$cli" convert "$ged/royal92.ged" "$work/new.kdf" >/dev/null 2>&1
"$cli" convert "$work/old.kdf" "$work/older.kdf" >/dev/null 2>&1  # same family, the backup before
calls=openat,creat,write,fsync,fdatasync,rename,renameat,renameat2,link,linkat,unlink,unlinkat

# run NAME DIR: the saver's command line in DIR.
run() {
  case "$1" in
    save) echo "$saver $work/new.kdf $2/fam.kdf" ;;
    convert) echo "$cli convert $work/new.kdf $2/fam.kdf" ;;
  esac
}
fresh() {
  rm -rf "$1"
  mkdir -p "$1"
  cp "$work/old.kdf" "$1/fam.kdf"
  cp "$work/older.kdf" "$1/fam.BAK"
}

status=0
for who in save convert; do
  dir="$work/$who"
  # The clean run: the expected new file, and the steps that touch the folder.
  fresh "$dir"
  strace -f -qq -o "$work/$who.trace" -e trace="$calls" $(run "$who" "$dir") >/dev/null 2>&1
  cp "$dir/fam.kdf" "$work/$who.expected"
  # Each step: its call's name and its number among the calls of that name.
  python3 - "$work/$who.trace" "$dir" "$kills" >"$work/$who.steps" <<'PY'
import re, sys
trace, folder, want = sys.argv[1], sys.argv[2], int(sys.argv[3])
seen, steps, fds = {}, [], set()
for line in open(trace):
    m = re.match(r'\d+\s+(\w+)\((.*)', line)
    if not m:
        continue
    name, args = m.groups()
    seen[name] = seen.get(name, 0) + 1
    touches = folder in args
    if name in ('write', 'fsync', 'fdatasync'):
        fd = int(re.match(r'\d+', args).group(0))
        touches = fd in fds
    # Files opened for writing in the folder, and the folder itself (synced).
    if name == 'openat' and folder in args and ('O_RDONLY' not in args or 'O_DIRECTORY' in args):
        r = re.search(r'= (\d+)$', line.strip())
        if r: fds.add(int(r.group(1)))
    if touches:
        steps.append((name, seen[name]))
# Every step when there are few; else every rename, link, unlink, sync and
# create, and writes spread evenly for the rest.
if len(steps) > want:
    key = [s for s in steps if s[0] != 'write']
    writes = [s for s in steps if s[0] == 'write']
    room = max(0, want - len(key))
    pick = [writes[int(i * len(writes) / room)] for i in range(room)] if room and writes else []
    order = {s: i for i, s in enumerate(steps)}
    steps = sorted(set(key[:want]) | set(pick), key=lambda s: order[s])
for name, n in steps[:want]:
    print(name, n)
PY
  printf '\n%-8s %-4s %-12s %-6s %s\n' "$who" "kill" "call" "name" "left beside it"
  n=0 old=0 new=0 lost=0
  while read -r call num; do
    n=$((n + 1))
    fresh "$dir"
    # In a session of its own, as strace ends with the signal that ended the
    # saver, under a shell of its own that keeps the report of that quiet.
    bash -c '"$@"; exit 0' kill setsid -w strace -f -qq -o /dev/null -e trace="$call" \
      -e inject="$call:signal=KILL:when=$num" $(run "$who" "$dir") >/dev/null 2>&1
    if [ -f "$dir/fam.kdf" ] && cmp -s "$dir/fam.kdf" "$work/old.kdf"; then
      got=old; old=$((old + 1))
    elif [ -f "$dir/fam.kdf" ] && cmp -s "$dir/fam.kdf" "$work/$who.expected"; then
      got=new; new=$((new + 1))
    else
      got=LOST; lost=$((lost + 1)); status=1
    fi
    # The backup too must be whole: the backup before, or the old family.
    if ! { cmp -s "$dir/fam.BAK" "$work/older.kdf" || cmp -s "$dir/fam.BAK" "$work/old.kdf"; }; then
      got="$got/BAK-BAD"; status=1
    fi
    "$cli" info "$dir/fam.kdf" >/dev/null 2>&1 || { got="$got/UNREADABLE"; status=1; }
    left=$(cd "$dir" && ls -A | { grep -vx -e 'fam.kdf' -e 'fam.BAK' || true; } | tr '\n' ' ')
    printf '%-8s %-4s %-12s %-6s %s\n' "$who" "$n" "$call#$num" "$got" "${left:--}"
  done <"$work/$who.steps"
  echo "$who: $n kills, the name opened to the old family $old times, to the new $new times, lost $lost times"
done

# Two writers at once to one target.
dir="$work/two"
mkdir -p "$dir"
"$cli" convert "$work/old.kdf" "$dir/a.kdf" >/dev/null 2>&1
mixed=0 a=0 b=0
for i in $(seq "$rounds"); do
  rm -f "$dir/out.kdf"
  "$cli" convert "$work/old.kdf" "$dir/out.kdf" >/dev/null 2>&1 &
  p1=$!
  "$cli" convert "$work/new.kdf" "$dir/out.kdf" >/dev/null 2>&1 &
  p2=$!
  wait $p1 || true
  wait $p2 || true
  if cmp -s "$dir/out.kdf" "$dir/a.kdf"; then a=$((a + 1))
  elif cmp -s "$dir/out.kdf" "$work/convert.expected"; then b=$((b + 1))
  else mixed=$((mixed + 1)); status=1
  fi
done
left=$(cd "$dir" && ls -A | { grep -vx -e 'out.kdf' -e 'a.kdf' || true; } | wc -l)
echo
echo "two writers: $rounds rounds, the first family won $a times, the second $b times, a mix $mixed times; $left files left"
exit $status
