#!/usr/bin/env bash
# Checks the set-up scripts as a new person meets them: deps.sh for someone who is neither root
# nor has sudo, run.sh without any display, and run.sh giving polkit the build's policy through
# sudo or the su command before it starts the launcher. Exit 77 (skipped) when no normal user can
# be played.
set -uo pipefail
root="$1"
failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }

scratch="$(mktemp -d "${TMPDIR:-/tmp}/nullwell-scripts.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"

# run.sh without a display says so and stops, before it installs or builds anything.
output="$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/scripts/run.sh" 2>&1)"
status=$?
[ "$status" -eq 1 ] || fail "run.sh without a display ended with $status"
grep -q "No display" <<<"$output" || fail "run.sh without a display did not say so: $output"
grep -q -- "--offscreen" <<<"$output" || fail "run.sh did not name --offscreen: $output"

# deps.sh for a person without root and without sudo: every package reads as missing, and the
# PATH holds the few tools the script uses, but no sudo.
mkdir -p "$scratch/bin"
printf '#!/bin/sh\nexit 1\n' > "$scratch/bin/dpkg-query"
chmod 755 "$scratch/bin/dpkg-query"
for tool in bash sh grep id basename env; do
    found="$(command -v "$tool")" && ln -s "$found" "$scratch/bin/$tool"
done
if [ "$(id -u)" -eq 0 ]; then
    if ! command -v setpriv >/dev/null; then
        echo "skipped: setpriv is not installed (Debian package util-linux), so no normal user can be played"
        exit 77
    fi
    as_person=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    person=65534
else
    as_person=()
    person="$(id -u)"
fi
# A copy the person can read: a checkout under /root is root's alone.
cp "$root/scripts/deps.sh" "$scratch/deps.sh"
chmod 755 "$scratch/deps.sh"
output="$("${as_person[@]}" env -i PATH="$scratch/bin" HOME="$scratch" "$scratch/bin/bash" "$scratch/deps.sh" 2>&1)"
status=$?
[ "$status" -eq 1 ] || fail "deps.sh without sudo ended with $status"
grep -q "su -c 'apt-get update -q && apt-get install -y -q --no-install-recommends cmake" <<<"$output" ||
    fail "deps.sh did not give the su command: $output"
grep -q "qt6-wayland" <<<"$output" || fail "deps.sh does not install the Wayland plugin: $output"
grep -q "command not found" <<<"$output" && fail "deps.sh stopped on a missing command: $output"

# run.sh for a person with a desktop session and a polkit agent, in a checkout whose path needs
# quoting in a shell and escaping in XML. Everything but the policy step is faked: the packages
# are there, the build is done, and the launcher only says that it ran.
checkout="$scratch/R&D checkout"
bundle="$checkout/build/Ostrivan Nullwell.app/Contents/MacOS"
main="$bundle/Ostrivan Nullwell.app/Contents/MacOS/Ostrivan Nullwell"
mkdir -p "$checkout/scripts" "$checkout/packaging" "$(dirname "$main")" "$scratch/tools" "$scratch/actions"
cp "$root/scripts/run.sh" "$checkout/scripts/"
cp "$root/packaging/ostrivan-nullwell.policy.in" "$checkout/packaging/"
printf '#!/bin/sh\nexit 0\n' > "$checkout/scripts/deps.sh"
printf '#!/bin/sh\nexit 0\n' > "$main"
printf '#!/bin/sh\necho started >> "%s/launcher.starts"\n' "$scratch" > "$bundle/ostrivan-nullwell"
for fake in cmake pkexec; do printf '#!/bin/sh\nexit 0\n' > "$scratch/tools/$fake"; done
printf '#!/bin/sh\necho "$*" >> "%s/sudo.calls"\nexec "$@"\n' "$scratch" > "$scratch/tools/sudo"
chmod 755 "$checkout/scripts/deps.sh" "$main" "$bundle/ostrivan-nullwell" "$scratch/tools/"*
if [ "$(id -u)" -eq 0 ]; then
    chown -R "$person:$person" "$checkout" "$scratch/actions"
    chmod 777 "$scratch"
fi
"${as_person[@]}" bash -c 'exec -a lxpolkit sleep 60' &
agent=$!
trap 'kill "$agent" 2>/dev/null; rm -rf "$scratch"' EXIT
start_as_person() {
    "${as_person[@]}" env -i PATH="$1:/usr/bin:/bin" HOME="$scratch" DISPLAY=:99 \
        NULLWELL_POLKIT_ACTIONS_DIR="$scratch/actions" bash "$checkout/scripts/run.sh" 2>&1
}
program="$(realpath "$main")"
policy_of() { grep -l "policykit.exec.path\">${program//&/&amp;}<" "$scratch/actions/"*.policy 2>/dev/null; }

output="$(start_as_person "$scratch/tools")"
status=$?
[ "$status" -eq 0 ] || fail "run.sh with sudo ended with $status: $output"
policy="$(policy_of)"
[ -n "$policy" ] || fail "run.sh did not give polkit a policy naming the build's program: $output"
grep -q '<action id="example.ostrivan.nullwell.build-' "$policy" || fail "the build's policy has no action of its own"
grep -q 'exec.allow_gui">true<' "$policy" || fail "the build's policy does not pass the display on"
grep -q 'auth_admin_keep' "$policy" && fail "the build's policy lets the password be kept"
[ "$(wc -l < "$scratch/launcher.starts")" -eq 1 ] || fail "run.sh did not start the launcher"
start_as_person "$scratch/tools" >/dev/null
[ "$(wc -l < "$scratch/sudo.calls")" -eq 1 ] || fail "run.sh asked sudo again for a policy in place"
[ "$(wc -l < "$scratch/launcher.starts")" -eq 2 ] || fail "run.sh did not start the launcher again"

# Without sudo: the su command to run, and no start the prompt of which would show neither the
# program's name nor lead to its window.
rm -f "$scratch/actions/"*.policy "$scratch/tools/sudo"
output="$(start_as_person "$scratch/tools")"
status=$?
[ "$status" -eq 1 ] || fail "run.sh without sudo ended with $status: $output"
grep -qF "su -c 'install -m 644 $(printf '%q' "$checkout")/build/polkit/example.ostrivan.nullwell.build-" <<<"$output" ||
    fail "run.sh did not give the su command: $output"
[ "$(wc -l < "$scratch/launcher.starts")" -eq 2 ] || fail "run.sh started the launcher without the policy"

[ "$failures" -eq 0 ] && echo "set-up scripts OK"
exit $((failures > 0))
