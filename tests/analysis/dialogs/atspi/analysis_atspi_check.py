"""Reads the indicator analysis dialog through the accessibility bus: every control that takes the
focus has a name, the result list exposes its rows, and moving the selection in the list raises an
event that carries the row's text. Escape closes the dialog and the program ends.
Expects a display, a private session bus and a scratch HOME (run_atspi_test.sh provides them).

    analysis_atspi_check.py PROGRAM
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def walk(obj, depth=0):
    yield obj
    if depth > 40:
        return
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find_app(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def press(name):
    import gi
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk
    keyval = Gdk.keyval_from_name(name)
    ok, keys = Gdk.Keymap.get_default().get_entries_for_keyval(keyval)
    code = keys[0].keycode
    pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_RELEASE)


def collect_events(kinds, action, seconds=5.0):
    seen = []

    def listener(event):
        text = None
        try:
            if event.any_data is not None and hasattr(event.any_data, "name"):
                text = event.any_data.name
        except Exception:
            pass
        seen.append((event.type, event.source.name if event.source else None, text))

    for kind in kinds:
        pyatspi.Registry.registerEventListener(listener, kind)
    GLib.timeout_add(300, lambda: (action(), False)[1])
    GLib.timeout_add(int(seconds * 1000), lambda: (pyatspi.Registry.stop(), False)[1])
    pyatspi.Registry.start()
    for kind in kinds:
        pyatspi.Registry.deregisterEventListener(listener, kind)
    return seen


def main():
    proc = subprocess.Popen([sys.argv[1]], stdout=subprocess.PIPE, text=True)
    try:
        line = proc.stdout.readline().strip()
        check(line == "ready", "the dialog shows its rows")
        app = None
        deadline = time.time() + 15
        while app is None and time.time() < deadline:
            app = find_app(proc.pid)
            time.sleep(0.3)
        check(app is not None, "the program is on the accessibility bus")
        if app is None:
            return 1
        dialog = None
        for obj in walk(app):
            if obj.name == "指标分析" and obj.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG):
                dialog = obj
        check(dialog is not None, "the dialog 指标分析 is on the bus")
        if dialog is None:
            return 1
        # The toolkit's combo boxes keep the focus in an inner button outside the tree, so controls are
        # taken by role.
        focusable = [o for o in walk(dialog)
                     if o.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
                                        pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE)]
        check(len(focusable) >= 9, "the controls that take the focus are on the bus (%d)" % len(focusable))
        for obj in focusable:
            check(bool(obj.name), "%s has a name (%r)" % (obj.getRoleName(), obj.name))
        names = [o.name for o in focusable]
        for name in ("当前标的", "周期", "复权", "样本条数", "指标分类", "指标分析结果"):
            check(name in names, "a control is named %s" % name)
        # What takes the focus for a choice is its inner button, a child of the choice: it carries the
        # choice's name and reads the current item as its description.
        for name, item in (("周期", "d"), ("复权", "不复权"), ("样本条数", "120"), ("指标分类", "趋势")):
            choices = [o for o in focusable if o.name == name and o.getRole() == pyatspi.ROLE_COMBO_BOX
                       and not (o.parent is not None and o.parent.name == name)]
            inner = [c.getChildAtIndex(i) for c in choices for i in range(c.childCount)]
            inner = [o for o in inner if o is not None and o.getState().contains(pyatspi.STATE_FOCUSABLE)]
            check(len(choices) == 1 and len(inner) == 1 and inner[0].name == name and inner[0].description == item,
                  "the choice %s takes the focus on its named child reading %s (%s)"
                  % (name, item, [(o.name, o.getRoleName(), o.description) for o in inner]))
        table = [o for o in focusable if o.name == "指标分析结果"][0]
        cells = [o.name for o in walk(table) if o.getRole() == pyatspi.ROLE_TABLE_CELL]
        check("最新收盘价" in cells and "MA5" in cells, "the list exposes its rows (%s)" % cells[:12])

        table.queryComponent().grabFocus()
        time.sleep(0.5)
        events = collect_events(["object:active-descendant-changed", "object:selection-changed",
                                 "object:state-changed:focused"], lambda: press("Down"))
        texts = [e[2] for e in events if e[0].startswith("object:active-descendant-changed")] + \
                [e[1] for e in events if e[0].startswith("object:state-changed:focused")]
        check(any(t in ("最新时间", "最新收盘价", "指标分类") for t in texts),
              "moving the selection raises an event with the row's text (%s)" % events[:8])
        press("Escape")
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        check(proc.poll() is not None, "Escape closes the dialog and the program ends")
    finally:
        if proc.poll() is None:
            proc.kill()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
