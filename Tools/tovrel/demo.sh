#!/usr/bin/env bash
# The demonstration of the main job: a short real recording (a voice from Debian's alsa-utils)
# compressed by the built plug-in with audible settings. Usage:
#   Tools/tovrel/demo.sh [BUILD_DIR] [more "tovrel process" options]
# Copies the recording into BUILD_DIR/demo/, writes NAME-tovrel.wav beside it and prints the
# summary. TOVREL_DEMO_INPUT names another recording.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift || true
tool=$build/Tools/tovrel/tovrel
input=${TOVREL_DEMO_INPUT:-/usr/share/sounds/alsa/Front_Center.wav}

if [[ ! -x $tool ]]; then
  echo "demo: $tool is not built; build the tree first" >&2
  exit 1
fi
if [[ ! -r $input ]]; then
  echo "demo: $input is missing; it comes with the Debian package alsa-utils" >&2
  exit 1
fi

demo=$build/demo
mkdir -p "$demo"
name=$(basename "${input%.*}")
cp -- "$input" "$demo/$name.wav"
"$tool" process "$demo/$name.wav" "$demo/$name-tovrel.wav" \
  --set Threshold=-8 --set Ratio=4 --set Attack=5 --set Release=80 --set Output=8 "$@"
echo "demo: listen to $demo/$name.wav and $demo/$name-tovrel.wav"
