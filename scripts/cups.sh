#!/usr/bin/env bash
# CUPS with a PDF printer for the print tests.
#
# kh_cups_start makes sure the scheduler runs, that a cups-pdf queue "PDF"
# exists, accepts jobs and is the default destination, and exports
# KH_PDF_DIR, the directory where its PDFs land. kh_cups_stop undoes what
# start changed, once no other run on this machine still uses it: CUPS is
# one service for the whole machine and several test runs may overlap, so
# each run registers itself under a lock and the last one out restores.
#
# Source it and call the functions (scripts/test.sh does), or run
#   scripts/cups.sh start|stop|dir
# from a shell (start and stop then count that shell as the user).

KH_CUPS_QUEUE=PDF
KH_CUPS_PPD=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd

_kh_cups_sudo() {  # root runs the admin commands itself; others need sudo without a prompt
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}

_kh_cups_state_dir() {
  if [ "$(id -u)" -eq 0 ]; then
    echo /run/kinhaven-cups
  else
    echo "${XDG_RUNTIME_DIR:-/tmp}/kinhaven-cups-$(id -u)"
  fi
}

# Every client call is bounded: a wedged scheduler must not hang the run.
_kh_cups_client() { LC_ALL=C timeout 10 "$@" 2>/dev/null; }

_kh_cups_running() {
  local out
  out=$(_kh_cups_client lpstat -r) || true
  [ "$out" = "scheduler is running" ]
}

_kh_cups_wait_running() {  # _kh_cups_wait_running SECONDS
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    _kh_cups_running && return 0
    sleep 0.1
  done
  return 1
}

_kh_cups_device() {  # the queue's device URI, empty when there is no such queue
  local out
  out=$(_kh_cups_client lpstat -v "$KH_CUPS_QUEUE") || true
  case "$out" in
    "device for $KH_CUPS_QUEUE: "*) echo "${out#device for "$KH_CUPS_QUEUE": }" ;;
  esac
}

_kh_cups_default() {
  local out
  out=$(_kh_cups_client lpstat -d) || true
  case "$out" in
    "system default destination: "*) echo "${out#system default destination: }" ;;
  esac
}

# lpoptions -d writes the user's own file, root's too.
_kh_cups_lpoptions_dir() { echo "${HOME:-$(getent passwd "$(id -un)" | cut -d: -f6)}/.cups"; }

# Where cups-pdf writes the jobs of the user running the tests: its Out
# setting (cups-pdf:/NAME reads cups-pdf-NAME.conf), with ${HOME} and
# ${USER} expanded the way the backend expands them.
_kh_cups_out_dir() {
  local uri conf out user home line
  uri=$(_kh_cups_device)
  conf=/etc/cups/cups-pdf.conf
  case "$uri" in
    cups-pdf:/?*) conf="/etc/cups/cups-pdf-${uri#cups-pdf:/}.conf" ;;
  esac
  out='/var/spool/cups-pdf/${USER}'  # the backend's built-in default
  if [ -r "$conf" ]; then
    while IFS= read -r line; do
      case "$line" in
        Out[[:space:]]*) out=$(echo "${line#Out}" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//') ;;
      esac
    done <"$conf"
  fi
  user=$(id -un)
  home=$(getent passwd "$user" | cut -d: -f6)
  out=${out//'${HOME}'/$home}
  out=${out//'${USER}'/$user}
  echo "$out"
}

# Brings CUPS into the state the tests need, recording each change in the
# state directory so that stop can undo exactly those.
_kh_cups_setup() {
  local state=$1 pid uri i msg dir
  if ! _kh_cups_running; then
    if [ -d /run/systemd/system ]; then
      _kh_cups_sudo systemctl start cups.service </dev/null >/dev/null 2>&1 &&
        echo systemd >"$state/started"
    elif [ -x /usr/sbin/cupsd ]; then
      # cupsd detaches itself; it must not keep the caller's pipes or the lock.
      if _kh_cups_sudo /usr/sbin/cupsd </dev/null >/dev/null 2>&1 9>&-; then
        for ((i = 0; i < 100; i++)); do
          pid=$(cat /run/cups/cupsd.pid 2>/dev/null) && [ -n "$pid" ] && break
          sleep 0.1
        done
        [ -n "${pid:-}" ] && echo "$pid" >"$state/started"
      fi
    fi
    if ! _kh_cups_wait_running 10; then
      echo "cups: the CUPS scheduler (cupsd) does not run and could not be started" >&2
      return 1
    fi
  fi

  uri=$(_kh_cups_device)
  if [ -z "$uri" ]; then
    # As the cups-pdf package makes it, but with a fixed paper size.
    if ! msg=$(_kh_cups_sudo lpadmin -p "$KH_CUPS_QUEUE" -v cups-pdf:/ -m "$KH_CUPS_PPD" \
        -o printer-is-shared=no -o PageSize=A4 -E 2>&1 </dev/null); then
      echo "cups: could not create the printer $KH_CUPS_QUEUE: $msg" >&2
      return 1
    fi
    echo "$KH_CUPS_QUEUE" >"$state/created"
    uri=$(_kh_cups_device)
  else
    case "$(_kh_cups_client lpstat -p "$KH_CUPS_QUEUE")" in
      *disabled*)
        _kh_cups_sudo cupsenable "$KH_CUPS_QUEUE" </dev/null >/dev/null 2>&1 && touch "$state/enabled" ;;
    esac
    case "$(_kh_cups_client lpstat -a "$KH_CUPS_QUEUE")" in
      *"not accepting"*)
        _kh_cups_sudo cupsaccept "$KH_CUPS_QUEUE" </dev/null >/dev/null 2>&1 && touch "$state/accepted" ;;
    esac
  fi
  case "$uri" in
    cups-pdf:*) ;;
    *) echo "cups: the printer $KH_CUPS_QUEUE prints to '$uri', not to cups-pdf" >&2; return 1 ;;
  esac

  if [ "$(_kh_cups_default)" != "$KH_CUPS_QUEUE" ]; then
    # The client-side default: a file that is restored exactly on stop.
    dir=$(_kh_cups_lpoptions_dir)
    if [ ! -e "$state/lpoptions.saved" ] && [ ! -e "$state/lpoptions.absent" ]; then
      [ -d "$dir" ] || touch "$state/lpoptions-dir.absent"
      if [ -e "$dir/lpoptions" ]; then
        cp -p "$dir/lpoptions" "$state/lpoptions.saved"
      else
        touch "$state/lpoptions.absent"
      fi
    fi
    _kh_cups_client lpoptions -d "$KH_CUPS_QUEUE" >/dev/null </dev/null || true
    if [ "$(_kh_cups_default)" != "$KH_CUPS_QUEUE" ]; then
      echo "cups: could not make $KH_CUPS_QUEUE the default printer (LPDEST or PRINTER set?)" >&2
      return 1
    fi
  fi
}

_kh_cups_undo() {
  local state=$1 dir pid i
  dir=$(_kh_cups_lpoptions_dir)
  if [ -e "$state/lpoptions.saved" ]; then
    cp -p "$state/lpoptions.saved" "$dir/lpoptions"
  elif [ -e "$state/lpoptions.absent" ]; then
    rm -f "$dir/lpoptions"
    [ -e "$state/lpoptions-dir.absent" ] && rmdir "$dir" 2>/dev/null
  fi
  if _kh_cups_running; then
    [ -e "$state/enabled" ] && _kh_cups_sudo cupsdisable "$KH_CUPS_QUEUE" </dev/null >/dev/null 2>&1
    [ -e "$state/accepted" ] && _kh_cups_sudo cupsreject "$KH_CUPS_QUEUE" </dev/null >/dev/null 2>&1
    [ -e "$state/created" ] && _kh_cups_sudo lpadmin -x "$(cat "$state/created")" </dev/null >/dev/null 2>&1
  fi
  if [ -e "$state/started" ]; then
    pid=$(cat "$state/started")
    if [ "$pid" = systemd ]; then
      _kh_cups_sudo systemctl stop cups.service </dev/null >/dev/null 2>&1
    elif [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ]; then
      # On SIGTERM cupsd writes its configuration (the deleted queue) and exits.
      _kh_cups_sudo kill -TERM "$pid" 2>/dev/null
      for ((i = 0; i < 100; i++)); do
        [ -d "/proc/$pid" ] || break
        sleep 0.1
      done
    fi
  fi
  rm -f "$state/lpoptions.saved" "$state/lpoptions.absent" "$state/lpoptions-dir.absent" "$state/enabled" \
    "$state/accepted" "$state/created" "$state/started"
  return 0
}

kh_cups_has_default() { [ -n "$(_kh_cups_default)" ]; }

kh_cups_start() {  # kh_cups_start [HOLDER_PID]
  local holder=${1:-$$} state rc
  state=$(_kh_cups_state_dir)
  mkdir -p "$state/holders" || return 1
  (
    flock -w 60 9 || { echo "cups: $state/lock stays locked" >&2; exit 1; }
    # Registered first, so that stop undoes even a start that failed halfway.
    touch "$state/holders/$holder"
    _kh_cups_setup "$state"
  ) 9>"$state/lock"
  rc=$?
  [ $rc -eq 0 ] || return $rc
  KH_PDF_DIR=$(_kh_cups_out_dir)
  export KH_PDF_DIR
}

kh_cups_stop() {  # kh_cups_stop [HOLDER_PID]
  local holder=${1:-$$} state
  state=$(_kh_cups_state_dir)
  [ -d "$state/holders" ] || return 0
  (
    flock -w 60 9 || { echo "cups: $state/lock stays locked" >&2; exit 1; }
    rm -f "$state/holders/$holder"
    for h in "$state"/holders/*; do
      [ -e "$h" ] || continue
      if [ -d "/proc/${h##*/}" ]; then exit 0; fi  # another run still prints
      rm -f "$h"
    done
    _kh_cups_undo "$state"
  ) 9>"$state/lock"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    start) kh_cups_start "$PPID" && echo "$KH_PDF_DIR" ;;
    stop) kh_cups_stop "$PPID" ;;
    dir) _kh_cups_out_dir ;;
    *) echo "usage: $0 start|stop|dir" >&2; exit 2 ;;
  esac
fi
