#!/usr/bin/env python3
"""Reads the program's windows as a screen reader does, through AT-SPI, and works them through the
actions a screen reader offers: every control on show must have a role, a name and an action;
windows are frames and dialogs are dialogs; the menu is in the tree; the methods are radio buttons
of which one is checked. Run by run-atspi-walk.sh on a private X server and session bus.
Exit status 0 when every check passed."""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

PRODUCT = "Ostrivan Nullwell"
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON: "push button",
    pyatspi.ROLE_CHECK_BOX: "check box",
    pyatspi.ROLE_RADIO_BUTTON: "radio button",
    pyatspi.ROLE_TOGGLE_BUTTON: "toggle button",
    pyatspi.ROLE_MENU_ITEM: "menu item",
}

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def children(node):
    found = []
    for index in range(node.childCount):
        try:
            child = node.getChildAtIndex(index)
        except Exception:  # a child that went away while it was read
            child = None
        if child is not None:
            found.append(child)
    return found


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def has(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return {}
    return {action.getName(index): index for index in range(action.nActions)}


def act(node, name, opens_modal=False):
    if not opens_modal:
        node.queryAction().doAction(actions(node)[name])
        return
    # Qt answers a menu item's action only once what it started returns: a modal window holds the
    # answer while it is open. The walk does not wait for it.
    Atspi.set_timeout(1000, -1)
    try:
        node.queryAction().doAction(actions(node)[name])
    except GLib.Error:
        pass
    finally:
        Atspi.set_timeout(25000, -1)


def wait_for(find, seconds=15.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:
            found = None
        if found:
            return found
        time.sleep(0.1)
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == PRODUCT:
            return app
    return None


def windows(role):
    app = application()
    return [w for w in children(app) if w.getRole() == role and has(w, pyatspi.STATE_SHOWING)] if app else []


def find(root, role, name=None, showing=True):
    for node in walk(root):
        if node.getRole() == role and (name is None or node.name == name) and (not showing or has(node, pyatspi.STATE_SHOWING)):
            return node
    return None


def describe(node):
    return f'{node.getRoleName()} "{node.name}"'


def controls_speak(root, where):
    """Every control on show has a name and something a screen reader can do with it."""
    silent = []
    for node in walk(root):
        if node.getRole() not in CONTROL_ROLES or not has(node, pyatspi.STATE_SHOWING):
            continue
        if not node.name.strip():
            silent.append(f"an unnamed {CONTROL_ROLES[node.getRole()]}")
        elif has(node, pyatspi.STATE_ENABLED) and not actions(node):
            silent.append(f"{describe(node)} without an action")
    check(not silent, f"every control on show in {where} is named and can be acted on"
          + (": " + ", ".join(silent) if silent else ""))


def enable_accessibility():
    # What a screen reader does when it starts: the desktop's accessibility goes on.
    subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:true"], check=True, stdout=subprocess.DEVNULL)


def main():
    program = sys.argv[1]
    enable_accessibility()
    env = dict(os.environ)
    process = subprocess.Popen([program, "en"], env=env)
    try:
        frame = wait_for(lambda: next(iter(windows(pyatspi.ROLE_FRAME)), None), 30)
        if not check(frame is not None, "the main window appears in the tree as a frame"):
            return 1
        check(frame.name == PRODUCT, f'the main window is named "{PRODUCT}" (is "{frame.name}")')

        # The add pane.
        for name in ["Add Files", "Set data erasure method", "Erasure history", "Menu", "Close", "Minimize"]:
            button = find(frame, pyatspi.ROLE_PUSH_BUTTON, name)
            check(button is not None and bool(actions(button)), f'"{name}" is a push button with an action')
        controls_speak(frame, "the add pane")

        # The application menu: in the tree below its button, once open.
        menu_button = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Menu")
        if menu_button is not None:
            act(menu_button, next(iter(actions(menu_button))))
            menu = wait_for(lambda: find(menu_button, pyatspi.ROLE_POPUP_MENU) or find(menu_button, pyatspi.ROLE_MENU))
            if check(menu is not None, "the open menu is in the tree, below the menu button"):
                about = find(menu, pyatspi.ROLE_MENU_ITEM, f"About {PRODUCT}")
                check(about is not None, "the menu offers the About window")
                controls_speak(menu, "the menu")
                if about is not None:
                    act(about, next(iter(actions(about))), opens_modal=True)
                    dialog = wait_for(lambda: next(iter(windows(pyatspi.ROLE_DIALOG)), None))
                    if check(dialog is not None, "the About window is a dialog"):
                        check(bool(dialog.name), f'the About dialog has a name ("{dialog.name}")')
                        controls_speak(dialog, "the About dialog")
                        close = find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Close")
                        if check(close is not None, "the About dialog has a close button"):
                            act(close, "Press")
                            check(wait_for(lambda: not windows(pyatspi.ROLE_DIALOG)) is not None,
                                  "its close button closes it")

        # The methods: radio buttons, one of them checked; another one checked through its action.
        settings = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Set data erasure method")
        act(settings, "Press")
        radios = wait_for(lambda: [n for n in walk(frame) if n.getRole() == pyatspi.ROLE_RADIO_BUTTON
                                   and has(n, pyatspi.STATE_SHOWING)]) or []
        check(len(radios) == 4, f"the method page shows the methods as radio buttons ({len(radios)})")
        checked = [r for r in radios if has(r, pyatspi.STATE_CHECKED)]
        check(len(checked) == 1, f"exactly one method is checked ({[r.name for r in checked]})")
        controls_speak(frame, "the method page")
        if len(radios) == 4 and checked:
            other = next(r for r in radios if r is not checked[0] and r.name != checked[0].name)
            act(other, next(iter(actions(other))))
            check(wait_for(lambda: has(other, pyatspi.STATE_CHECKED)) is not None,
                  f'"{other.name}" is checked once chosen')
            check(not has(checked[0], pyatspi.STATE_CHECKED), f'"{checked[0].name}" is no longer checked')
        act(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Back"), "Press")
        check(wait_for(lambda: find(frame, pyatspi.ROLE_PUSH_BUTTON, "Add Files")) is not None,
              "Back leads to the add pane again")

        # The history.
        act(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Erasure history"), "Press")
        outline = wait_for(lambda: find(frame, pyatspi.ROLE_TREE_TABLE, "Erasure History")
                           or find(frame, pyatspi.ROLE_TREE, "Erasure History"))
        check(outline is not None, "the history shows as a tree named Erasure History")
        check(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Empty All") is not None, '"Empty All" is a push button')
        controls_speak(frame, "the history page")
        act(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Back"), "Press")

        # Nothing anywhere in the program is an unnamed window.
        for window in children(application()):
            if has(window, pyatspi.STATE_SHOWING):
                check(window.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG) and bool(window.name),
                      f"{describe(window)} is a named frame or dialog")
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
    print(f"{len(failures)} check(s) failed" if failures else "every check passed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
