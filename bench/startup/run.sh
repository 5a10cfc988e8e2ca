#!/usr/bin/env bash
# Start-up: our program from its launch until the main window is shown and
# painted, and until the log-on dialog (which the main window opens after its
# first paint) is shown and painted; against a skeleton Qt program with a main
# window of the same shape (menu bar, three tool bars, status bar) shown and
# painted. Whole processes, offscreen, runs interleaved (see ../harness.py).
# Each side prints "painted=1" once its window has been painted and quits
# (QX_QUIT_AFTER_PAINT names the window); a run that did not paint fails.
# The skeleton runs with Japanese captions as ours has (the same fallback to
# a Japanese font) and with ASCII captions.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ours="$QX_BUILD_DIR/src/quillon"
skeleton="$QX_BUILD_DIR/bench/startup/bench_startup_skeleton"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A fresh home: the warm-up run leaves the settings file with the defaults, no
# saved window layout (the window takes the screen, as at a first start).
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run \
  QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run"
for window in frmMain frmLogon; do
  case $window in
    frmMain) what="the main window" ;;
    frmLogon) what="the log-on dialog" ;;
  esac
  python3 "$here/../harness.py" --title "start-up: launch until $what is shown and painted" --pairs 9 \
    --rows 1 \
    --note "span: launch until the window was painted; process: the whole process, launch to exit" \
    --note "skeleton-ja/-latin: QMainWindow with six menus, three tool bars and a status bar (Japanese/ASCII captions)" \
    --case "ours:launch_ms:-:-:painted" "env QX_QUIT_AFTER_PAINT=$window $ours" \
    --case "skeleton-ja:launch_ms:-:-:painted" "env QX_QUIT_AFTER_PAINT=frmSkeleton $skeleton ja" \
    --case "skeleton-latin:launch_ms:-:-:painted" "env QX_QUIT_AFTER_PAINT=frmSkeleton $skeleton latin"
done
