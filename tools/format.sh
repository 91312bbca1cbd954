#!/usr/bin/env bash
# Formats the project's C++ files (tracked, or new and not ignored) with its .clang-format.
#   tools/format.sh          rewrites them in place
#   tools/format.sh --check  changes nothing; names each change and fails when there is one
# Another clang-format version formats some constructs differently, so it insists on the one
# Debian 12 ships (14).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=clang-format-14
command -v "$tool" > /dev/null || tool=clang-format
if ! "$tool" --version 2>/dev/null | grep -q 'version 14\.'; then
  echo "tools/format.sh: needs clang-format 14 (tools/install-deps.sh installs it)" >&2
  exit 2
fi
files=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] && files+=("$f")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  "$tool" --dry-run --Werror "${files[@]}"
else
  "$tool" -i "${files[@]}"
fi
