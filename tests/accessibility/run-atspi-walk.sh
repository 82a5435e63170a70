#!/usr/bin/env bash
# Walks the program's accessible tree as a screen reader reads it (AT-SPI over the session bus),
# on a private X server with a session bus of its own: atspi-walk.py. Exit 77 (skipped), with the
# reason, where the server, the bus, the accessibility bus or the reader's library is missing.
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
skip() {
    echo "skipped: $1"
    exit 77
}
command -v xvfb-run >/dev/null || skip "xvfb-run is not installed (Debian package xvfb)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (Debian package dbus)"
command -v dbus-send >/dev/null || skip "dbus-send is not installed (Debian package dbus)"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "the accessibility bus is not installed (Debian package at-spi2-core)"
# Debian's own Python: the screen reader's library is a Debian package, not one of another Python.
python=/usr/bin/python3
[ -x "$python" ] || python="$(command -v python3 || true)"
[ -n "$python" ] && "$python" -c 'import pyatspi' 2>/dev/null ||
    skip "python3 cannot import pyatspi (Debian package python3-pyatspi)"
# Qt speaks AT-SPI from its GUI library; a build without that bridge has nothing to say.
qtgui="$(ldconfig -p 2>/dev/null | awk '/libQt6Gui\.so\.6 /{print $NF}' | head -n 1 || true)"
if [ -n "$qtgui" ] && ! grep -q "org.a11y.atspi" "$qtgui"; then
    skip "this Qt has no AT-SPI bridge ($qtgui)"
fi

# The settings the walk changes go to a home of its own.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON
# A display number of its own: several checks may start servers at once, and -a alone races.
xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1280x800x24" dbus-run-session -- "$python" "$here/atspi-walk.py" "$program"
