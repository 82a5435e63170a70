#!/usr/bin/env bash
# Builds the Debian package with the distribution's own tools (dpkg-buildpackage, debhelper) from a
# copy of this source tree, and puts the packages, the program's and its debug symbols', into
# build-deb/. First installs what the build needs (the Build-Depends of debian/control), as root or
# through sudo; without sudo it prints the command to run as root instead, and stops.
# The build uses as many jobs as DEB_BUILD_OPTIONS=parallel=N asks for, else one per processor.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-deb"

if ! command -v dpkg-checkbuilddeps >/dev/null 2>&1 || ! command -v dh >/dev/null 2>&1 ||
    ! (cd "$root" && dpkg-checkbuilddeps >/dev/null 2>&1); then
    install_command="apt-get update -q && apt-get install -y -q --no-install-recommends build-essential dpkg-dev debhelper && apt-get build-dep -y -q '$root'"
    export DEBIAN_FRONTEND=noninteractive
    if [ "$(id -u)" -eq 0 ]; then
        sh -c "$install_command"
    elif command -v sudo >/dev/null 2>&1; then
        echo "Installing what the package build needs, through sudo."
        sudo sh -c "DEBIAN_FRONTEND=noninteractive $install_command"
    else
        echo "The package build needs Debian packages that are missing. Run this as root, then start again:" >&2
        echo "    su -c \"$install_command\"" >&2
        exit 1
    fi
fi

# dpkg-buildpackage writes beside the tree it builds and into it: it builds a copy, so the source
# folder and the folder holding it stay as they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/ostrivan-nullwell"
tar -C "$root" --exclude='./build*' --exclude=./.git --exclude=./.cache --exclude=./Testing -cf - . |
    tar -C "$work/ostrivan-nullwell" -xf -
jobs=()
case "${DEB_BUILD_OPTIONS:-}" in
    *parallel=*) ;;
    *) jobs=(-j"$(nproc)") ;;
esac
(cd "$work/ostrivan-nullwell" && dpkg-buildpackage -us -uc -b "${jobs[@]}")

mkdir -p "$out"
rm -f "$out"/*.deb "$out"/*.buildinfo "$out"/*.changes
mv "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes "$out"/
echo
echo "Built in $out:"
(cd "$out" && ls -1 ./*.deb)
package="$(cd "$out" && ls -1 ostrivan-nullwell_*.deb)"
echo "Install it (as root, or with sudo): apt install $out/$package"
