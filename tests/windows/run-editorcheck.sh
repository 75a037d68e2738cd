#!/bin/sh
# Runs the editor check under 64-bit Wine on the test display:
# run-editorcheck.sh <editorcheck.exe> <plug-in.dll> <prefix>
# It moves the display's pointer, so it takes the editor tests' lock for that display (one test
# at a time per display). Exit code 77 (skipped) without a display, Wine or the built files.
[ -n "$DISPLAY" ] || { echo "skipped: no X display (run under xvfb-run -a)"; exit 77; }
command -v flock >/dev/null 2>&1 || { echo "skipped: flock not installed"; exit 77; }
name=$(printf %s "$DISPLAY" | tr '/:' '__')
lock="${TMPDIR:-/tmp}/quorvelan-editor-tests$name.lock"
exec flock "$lock" sh "$(dirname "$0")/run-wincheck.sh" "$@"
