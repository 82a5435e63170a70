#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application from the build folder: through
# the launcher (which asks for the administrator password with pkexec, under a polkit policy for
# this build) when pkexec and a polkit agent are there, otherwise the main program directly with
# the user's language code. The launcher's status is ours: it fails, with a notice, when the
# window does not come up.
# Without a display it says so and stops; --offscreen starts it on Qt's offscreen platform, where
# nothing can be seen (it then runs until it is ended, for example with Ctrl+C).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
offscreen=no
case "${1:-}" in
    --offscreen) offscreen=yes ;;
    "") ;;
    *) echo "usage: $0 [--offscreen]" >&2; exit 2 ;;
esac
if [ "$offscreen" = no ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the window has nowhere to appear." >&2
    echo "Start this from a desktop session (X11 or Wayland), or run $0 --offscreen to start it unseen." >&2
    exit 1
fi
"$root/scripts/deps.sh"
# Only what the application needs to start: the main program, the launcher, the overwrite tool
# and the bundle's resources. Tests and benchmarks are scripts/test.sh's.
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target nullwell_main nullwell_launcher srm bundle_resources

outer="$root/build/Ostrivan Nullwell.app"
launcher="$outer/Contents/MacOS/ostrivan-nullwell"
main="$outer/Contents/MacOS/Ostrivan Nullwell.app/Contents/MacOS/Ostrivan Nullwell"

if [ "$offscreen" = yes ]; then
    echo "Starting on Qt's offscreen platform: no window will be visible. Ctrl+C ends it."
    export QT_QPA_PLATFORM=offscreen
fi

polkit_agent_running() {
    pgrep -u "$(id -u)" -f 'polkit.*agent|polkit-kde|lxpolkit|lxqt-policykit|mate-polkit|xfce-polkit|gnome-shell|cinnamon|budgie-polkit' \
        >/dev/null 2>&1
}

# pkexec hands the program the person's display, and names it in the password prompt, only when a
# polkit policy names the program; polkit reads policies from one folder only. This build gets a
# policy of its own there, put in place as deps.sh installs packages: through sudo, or with the
# su command to run. The program in a build folder can be replaced by anything its owner runs, so
# its policy never lets the password be kept: every start asks again.
# NULLWELL_POLKIT_ACTIONS_DIR names another folder, as the install's option of that name does.
actions="${NULLWELL_POLKIT_ACTIONS_DIR:-/usr/share/polkit-1/actions}"
install_build_policy() {
    local program id policy installed escaped template content command
    program="$(realpath "$main")"
    case "$program" in
        *$'\n'* | *"'"*)
            echo "The build folder's path holds a line break or a quote, which a polkit policy cannot name." >&2
            echo "Move the checkout to a plain path and start again." >&2
            return 1 ;;
    esac
    id="example.ostrivan.nullwell.build-$(printf '%s' "$program" | sha256sum | cut -c1-16)"
    policy="$root/build/polkit/$id.policy"
    installed="$actions/$id.policy"
    escaped="$(printf '%s' "$program" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g')"
    template="$(cat "$root/packaging/ostrivan-nullwell.policy.in")"
    content="${template//@NULLWELL_POLICY_PROGRAM@/"$escaped"}"
    mkdir -p "$root/build/polkit"
    printf '%s\n' "$content" |
        sed -e "s/<action id=\"[^\"]*\"/<action id=\"$id\"/" -e 's/auth_admin_keep/auth_admin/g' > "$policy"
    cmp -s "$policy" "$installed" && return 0

    command="install -m 644 $(printf '%q' "$policy") $(printf '%q' "$installed")"
    if [ "$(id -u)" -eq 0 ]; then
        sh -c "$command"
        return
    fi
    if command -v sudo >/dev/null 2>&1; then
        echo "Giving polkit this build's policy, through sudo: $installed"
        sudo sh -c "$command" && return 0
        echo "Installing it through sudo failed (your account may not be allowed to use sudo)." >&2
    else
        echo "polkit needs this build's policy in $actions, which takes root, and sudo is not installed." >&2
    fi
    echo "Run this as root (su asks for root's password), then start again:" >&2
    case "$command" in
        *"'"*) echo "    $command" >&2 ;;
        *) echo "    su -c '$command'" >&2 ;;
    esac
    return 1
}

if [ "$(id -u)" -ne 0 ] && command -v pkexec >/dev/null 2>&1 && polkit_agent_running; then
    install_build_policy || exit 1
    echo "Starting through the launcher: it asks for the administrator password, unless the program is running already."
    exec "$launcher"
fi

# The language code the launcher would pass: never empty, plain ASCII (de_DE.UTF-8 gives de-DE).
locale_name="${LANGUAGE:-${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}}"
language="$(printf '%s' "${locale_name%%:*}" | sed 's/[.@].*//; s/_/-/g; s/[^A-Za-z0-9-]//g')"
case "$language" in
    "" | C | POSIX) language=en ;;
esac
exec "$main" "$language"
