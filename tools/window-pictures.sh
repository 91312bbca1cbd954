#!/usr/bin/env bash
# Pictures of the station's windows (PNG) for a person to look at.
#   tools/window-pictures.sh <folder> [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: tools/window-pictures.sh <folder> [build-dir]}
dir=${2:-build}
cmake -S . -B "$dir" -G Ninja > /dev/null
cmake --build "$dir" --target window_pictures
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$dir/tests/window_pictures" "$out"
