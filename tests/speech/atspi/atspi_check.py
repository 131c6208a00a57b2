"""Reads the test window through the accessibility bus: the names of its areas, the list with its
rows, the event that carries the row's text when the selection moves, and the status line's text
reaching the object with the focus. Exit status 0 when everything holds."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP_NAME = "kq-atspi-window"
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APP_NAME:
            return app
    return None


def walk(obj, depth=0):
    yield obj
    if depth > 30:
        return
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


class Window:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().strip()
        if line != "ready":
            raise SystemExit("the window did not start: %r" % line)

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip() == "ok"

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=10)
        except Exception:
            self.proc.kill()


def collect_events(kinds, action, seconds=2.0):
    """Runs action while listening for the given event kinds; returns the events seen."""
    seen = []

    def listener(event):
        name = None
        try:
            if event.any_data is not None and hasattr(event.any_data, "name"):
                name = event.any_data.name
            elif isinstance(event.any_data, str):
                name = event.any_data
        except Exception:
            pass
        seen.append((event.type, event.source.name if event.source else None,
                     event.source.getRole() if event.source else None, name))

    for kind in kinds:
        pyatspi.Registry.registerEventListener(listener, kind)

    def run_action():
        action()
        return False

    def stop():
        pyatspi.Registry.stop()
        return False

    GLib.timeout_add(300, run_action)
    GLib.timeout_add(int(seconds * 1000), stop)
    pyatspi.Registry.start()
    for kind in kinds:
        pyatspi.Registry.deregisterEventListener(listener, kind)
    return seen


def main():
    window = Window(sys.argv[1])
    try:
        app = None
        deadline = time.time() + 15
        while app is None and time.time() < deadline:
            app = find_app()
            if app is None:
                time.sleep(0.3)
        check(app is not None, "the program is on the accessibility bus")
        if app is None:
            return 1

        objects = list(walk(app))
        names = [o.name for o in objects]
        for area in ["主界面", "行情摘要", "内容区", "自选股区", "状态栏"]:
            check(area in names, "an area is named %s" % area)
        # The summary panel's object answers with its window name before its fixed name.
        summary = next((o for o in objects if o.name == "行情摘要"), None)
        check(summary is not None and summary.childCount == 0 and summary.getRole() == pyatspi.ROLE_GROUPING,
              "the summary panel is a group without children")

        lists = [o for o in objects if o.getRole() == pyatspi.ROLE_LIST]
        watch = next((o for o in lists if o.name == "自选股列表"), None)
        check(watch is not None, "the watch list reports the name 自选股列表 (lists: %s)" % [o.name for o in lists])
        if watch is None:
            return 1
        rows = [watch.getChildAtIndex(i) for i in range(watch.childCount)]
        check([r.name for r in rows] == ["平安银行，000001，最新 12.30", "万科A，000002，最新 8.01",
                                         "招商银行，600036，最新 35.20"], "the list's rows carry their texts")
        check(all(r.getRole() == pyatspi.ROLE_LIST_ITEM for r in rows), "rows are list items")
        check([r.getIndexInParent() for r in rows] == [0, 1, 2], "rows know their index")

        window.send("focus")
        time.sleep(0.3)
        events = collect_events(["object:active-descendant-changed", "object:selection-changed",
                                 "object:state-changed:selected", "object:state-changed:focused"],
                                lambda: window.send("select 1"))
        descendants = [e for e in events if e[0].startswith("object:active-descendant-changed")]
        check(any(e[3] == "万科A，000002，最新 8.01" for e in descendants),
              "moving the selection raises an event carrying the row's text (%s)" % events)
        check(any(e[0].startswith("object:selection-changed") and e[1] == "自选股列表" for e in events),
              "the list signals that its selection changed")
        state = rows[1].getState()
        check(state.contains(pyatspi.STATE_SELECTED), "the new row is selected")
        check(rows[1].queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height == 24, "the row has its extents")
        selection = watch.querySelection()
        check(selection.nSelectedChildren == 1 and selection.getSelectedChild(0).name == rows[1].name,
              "the selection interface names the selected row")

        events = collect_events(["object:property-change:accessible-description"],
                                lambda: window.send("status 拉取中..."))
        check(any(e[3] is not None and "拉取中..." in e[3] for e in events),
              "a status text reaches the object with the focus (%s)" % events)
    finally:
        window.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
