#!/usr/bin/env bash
# Runs the suite of a finished build again as an ordinary user (made when missing), so that a test
# that passes only with root's rights fails. Run it as root.
#   tools/run-tests-as-user.sh [build-dir] [user]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: run it as root: it makes the user and lets it into the build" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
dir=$(realpath "${1:-build}")
user=${2:-journal-ci}
# Not 65534: the tests themselves drop from root to that user as "another user".
id -u "$user" > /dev/null 2>&1 ||
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
# The checkout may lie in a private folder (/root is 0700): the user may pass through the folders
# above the build, from the top down, only where it cannot yet.
above=()
d=$dir
while [ "$d" != / ]; do
  d=$(dirname "$d")
  above=("$d" "${above[@]}")
done
for d in "${above[@]}"; do
  runuser -u "$user" -- test -x "$d" || setfacl -m "u:$user:x" "$d"
done
# The build's files are readable by all already; the user writes only ctest's logs, in Testing/.
mkdir -p "$dir/Testing"
setfacl -R -m "u:$user:rwX,d:u:$user:rwX" "$dir/Testing"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chown "$user:" "$home"
# root's runtime folder is not the user's.
runuser -u "$user" -- env -u XDG_RUNTIME_DIR HOME="$home" TMPDIR="$home" QT_QPA_PLATFORM=offscreen \
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300
