#!/usr/bin/env bash
# Runs the suite of a finished build again as an ordinary user (made when missing), so that a test
# that passes only with root's rights fails. Run it as root. However it ends, it takes back what it
# changed: the user when it made it, and the ACL entries that let the user into the build.
#   tools/run-tests-as-user.sh [build-dir] [user]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: run it as root: it makes the user and lets it into the build" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
dir=$(realpath "${1:-build}")
user=${2:-journal-ci}
made_user=
# The folders above the build that the user was let through, with the user's entry and the mask
# each had before (empty where there was none), so that each goes back to what it was.
passed=()
entries=()
masks=()
testing_acl=
home=
suite=
signal=
# Runs on every way out, the suite's failure and an interrupt among them. A step that fails must
# not keep the others from running; the suite's status stays the script's, but a run that passed
# and could not take everything back fails.
finish() {
  local status=$? failed=0 i d
  set +e
  trap '' INT TERM HUP
  [ -z "$home" ] || rm -rf "$home"
  if [ -n "$testing_acl" ]; then
    setfacl -R -x "u:$user,d:u:$user" "$dir/Testing" || failed=1
  fi
  for ((i = ${#passed[@]} - 1; i >= 0; i--)); do
    d=${passed[i]}
    if [ -n "${entries[i]}" ]; then
      setfacl -m "u:$user:${entries[i]},m::${masks[i]}" "$d"
    elif [ -n "${masks[i]}" ]; then
      setfacl -x "u:$user" -m "m::${masks[i]}" "$d"
    else
      # A folder that had no ACL gets none back, rather than an ACL of a lone mask.
      setfacl -x "u:$user,m::" "$d"
    fi || failed=1
  done
  if [ -n "$made_user" ]; then
    userdel "$user" || failed=1
  fi
  if [ "$failed" -ne 0 ]; then
    echo "$0: could not take back all that the run changed for $user" >&2
    [ "$status" -ne 0 ] || status=1
  fi
  if [ -n "$signal" ]; then
    # Dying of the signal, rather than exiting with its number, is what stops a shell's loop that
    # runs this script too.
    trap - "$signal"
    kill -s "$signal" $$
  fi
  exit "$status"
}
# An interrupt stops the whole suite, its tests too, before the user and its ACLs go from under it:
# ctest killed alone leaves its tests running.
stop() {
  signal=$1
  if [ -n "$suite" ]; then
    kill -"$1" -- "-$suite" 2> /dev/null || true
    wait "$suite" || true
    # Tests may outlive ctest by a moment, and userdel refuses a user that still has processes.
    for _ in {1..50}; do kill -0 -- "-$suite" 2> /dev/null || break; sleep 0.1; done
  fi
  exit $((128 + $(kill -l "$1")))
}
trap finish EXIT
trap 'stop INT' INT
trap 'stop TERM' TERM
trap 'stop HUP' HUP
# Not 65534: the tests themselves drop from root to that user as "another user".
if ! id -u "$user" > /dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  made_user=1
fi
# The checkout may lie in a private folder (/root is 0700): the user may pass through the folders
# above the build, from the top down, only where it cannot yet.
above=()
d=$dir
while [ "$d" != / ]; do
  d=$(dirname "$d")
  above=("$d" "${above[@]}")
done
for d in "${above[@]}"; do
  runuser -u "$user" -- test -x "$d" && continue
  acl=$(getfacl -cEp -- "$d")
  passed+=("$d")
  entries+=("$(awk -F: -v u="$user" '$1 == "user" && $2 == u { print $3 }' <<< "$acl")")
  masks+=("$(awk -F: '$1 == "mask" { print $3 }' <<< "$acl")")
  # An entry the user had already keeps its other rights; only the x is added.
  setfacl -m "u:$user:${entries[-1]:0:2}x" "$d"
done
# The build's files are readable by all already; the user writes only ctest's logs, in Testing/.
mkdir -p "$dir/Testing"
grep -q "^user:$user:" <<< "$(getfacl -cp -- "$dir/Testing")" || testing_acl=1
setfacl -R -m "u:$user:rwX,d:u:$user:rwX" "$dir/Testing"
home=$(mktemp -d)
chown "$user:" "$home"
# The suite runs in a process group of its own, for stop() to reach all of it; wait, unlike a
# command in the foreground, lets the traps run as soon as a signal comes. Out of the terminal's
# foreground, a test that read the terminal would stop, so it reads nothing instead.
set -m
# root's runtime folder is not the user's.
runuser -u "$user" -- env -u XDG_RUNTIME_DIR HOME="$home" TMPDIR="$home" QT_QPA_PLATFORM=offscreen \
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300 < /dev/null &
suite=$!
set +m
wait "$suite"
