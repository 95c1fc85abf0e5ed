# Counting checks for the end-to-end scripts: each check prints one ok or FAIL
# line and the script goes on, so one run shows every fault; checks_done ends
# the script with the tally.
failures=0
pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
check() { # description command...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
checks_done() { # message when all passed
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "$1"
}
