#!/usr/bin/env bash
# Generates the hand meshes: OBJ files from make_hand_meshes.py, each turned
# into a Qt Quick 3D mesh by balsam, in OUT/<folder>/<name>.mesh.
# usage: build_meshes.sh PYTHON BALSAM OUT
set -euo pipefail
python=$1 balsam=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" "$here/make_hand_meshes.py" "$work/obj"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
for dir in "$work"/obj/*/; do
  folder=$(basename "$dir")
  mkdir -p "$out/$folder" "$work/mesh/$folder"
  for obj in "$dir"*.obj; do
    "$balsam" -o "$work/mesh/$folder" "$obj" >/dev/null 2>&1 || { echo "balsam failed on $obj" >&2; exit 1; }
  done
  cp "$work/mesh/$folder"/meshes/*.mesh "$out/$folder/"
done
