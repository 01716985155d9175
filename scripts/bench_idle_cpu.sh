#!/usr/bin/env bash
# bench_idle_cpu.sh <editor> <document> [seconds]: the editor's CPU use with
# the document open, every palette shown and nothing to do, as a share of one
# core over `seconds` (default 30), measured after 6 s for the start and the
# splash. Runs on an X server of its own (Xvfb) with its own home and settings.
set -euo pipefail
editor="$1"; document="$2"; seconds="${3:-30}"
work="$(mktemp -d)"
mkdir -p "$work/home" "$work/config/kavolt" "$work/runtime"
chmod 700 "$work/runtime"
{
  echo '[Settings]'
  for key in DispToolPalette DispToolRecPalette DispColorPalette DispLayerPalette DispPosPalette DispGaidPalette; do
    echo "$key=1"
  done
} >"$work/config/kavolt/pm32.ini"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
editorPid=
cleanup() {
  [[ -n "$editorPid" ]] && kill "$editorPid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  DISPLAY=":$(cat "$work/display")" "$editor" "$document" >/dev/null 2>&1 &
editorPid=$!
sleep 6
if ! kill -0 "$editorPid" 2>/dev/null; then echo "the editor did not start" >&2; exit 1; fi
# Nanoseconds on a CPU of each thread ("tid ns" lines).
cpu() { local t; for t in /proc/"$editorPid"/task/*; do echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat")"; done; }
cpu >"$work/cpu0"; w0=$(date +%s%N)
sleep "$seconds"
cpu >"$work/cpu1"; w1=$(date +%s%N)
if ! kill -0 "$editorPid" 2>/dev/null; then echo "the editor ended while it was measured" >&2; exit 1; fi
# A thread that ends in between (Qt's pool threads go after 30 s without
# work) leaves the sum: each thread counts what it used since the first look.
awk -v w=$((w1 - w0)) -v e="$editor" '
  FNR == NR { before[$1] = $2; next }
  { c += $2 - ($1 in before ? before[$1] : 0) }
  END { printf "| %s idle with a document and every palette | %.3f %% of a core over %.1f s (CPU %.3f s) |\n", e, 100 * c / w, w / 1e9, c / 1e9 }
' "$work/cpu0" "$work/cpu1"
