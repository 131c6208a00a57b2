"""Starts the stand-in service and the real program against it, opens the dragon-tiger latest listings
from the navigation (龙虎榜, then 最新上榜) with real key presses, and reads the dialog through the
accessibility bus: the list named after the dialog with one child per row and the row texts as names,
the named choice and buttons, a selection move that raises an event carrying the new row's text, and
Escape closing the dialog. Expects a display, a private session bus and a scratch HOME
(run_atspi_test.sh provides them). Exit status 0 when everything holds.

    lhb_atspi_check.py PROGRAM STANDIN
"""
import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "speech", "atspi"))
import program_atspi_check as shared  # noqa: E402
import atspi_support as bus  # noqa: E402  (on the path that program_atspi_check sets)

check = shared.check
selected_name = bus.selected_name
TITLE = "龙虎榜最新上榜"
LIST_ROLES = (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE)


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def rows_of(lst):
    """The row objects of a list: its children, or for a table its cells."""
    out = []
    for i in range(lst.childCount):
        child = lst.getChildAtIndex(i)
        if child is not None and child.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL):
            out.append(child)
    return out


def run_checks(proc):
    app = bus.wait_for_app(proc)
    check(app is not None, "the program is on the accessibility bus")
    if app is None:
        return 1
    frame = windows(app)[0]
    check(shared.wait_for(lambda: frame.getState().contains(pyatspi.STATE_SHOWING), 10), "the main window is shown")
    navs = [o for o in shared.walk(frame) if o.name == "导航列表" and o.getRole() == pyatspi.ROLE_LIST]
    check(len(navs) == 1, "the navigation list is on the bus")
    if not navs:
        return 1
    nav = navs[0]
    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + 20, pyatspi.MOUSE_ABS)
    keys = shared.Keys()
    keys.press("n", "Alt_L")
    check(shared.wait_for(lambda: nav.getState().contains(pyatspi.STATE_FOCUSED), 5), "Alt+N focuses the navigation list")

    # Down to 龙虎榜, Enter, then Down to 最新上榜 and Enter.
    check(bus.move_selection_to(keys, nav, "龙虎榜"), "the navigation reaches 龙虎榜 (%s)" % selected_name(nav))
    keys.press("Return")
    check(shared.wait_for(lambda: "最新上榜" in [r.name for r in rows_of(nav)], 5), "Enter lists the 龙虎榜 entries")
    check(bus.move_selection_to(keys, nav, "最新上榜", 6), "the navigation reaches 最新上榜 (%s)" % selected_name(nav))
    keys.press("Return")

    def dialog_window():
        for w in windows(app):
            if w is not None and w.name == TITLE:
                return w
        return None

    check(shared.wait_for(lambda: dialog_window() is not None, 10), "Enter on 最新上榜 opens " + TITLE)
    dialog = dialog_window()
    if dialog is None:
        return 1
    lists = [o for o in shared.walk(dialog) if o.name == TITLE and o.getRole() in LIST_ROLES]
    check(len(lists) == 1, "the rows are one list named %s" % TITLE)
    if not lists:
        return 1
    lst = lists[0]
    check(shared.wait_for(lambda: len(rows_of(lst)) == 10, 15), "the list shows the ten listings (%d rows)" % len(rows_of(lst)))
    names = [r.name for r in rows_of(lst)]
    check(names and names[0].startswith("贵州茅台  600519 | 日期:2024-01-15"), "the first row reads the listing (%s)" % names[:2])
    check(any(o.name == "条数" for o in shared.walk(dialog)), "the count choice is named 条数")
    for label in ("刷新", "返回"):
        check(any(o.name == label and o.getRole() == pyatspi.ROLE_PUSH_BUTTON for o in shared.walk(dialog)),
              "the button %s is named" % label)
    shared.check_row_selection(keys, lst)
    keys.press("Escape")
    check(shared.wait_for(lambda: dialog_window() is None, 10), "Escape closes the dialog")
    return 1 if shared.failures else 0


def main():
    program, standin = sys.argv[1], sys.argv[2]
    home = os.environ["HOME"]
    with open(os.path.join(home, ".asoundrc"), "w", encoding="ascii") as f:
        f.write("pcm.!default { type null }\n")
    service, variables = shared.start_standin(standin, home)
    proc = subprocess.Popen([program], env=shared.program_environment(home, variables))
    try:
        return run_checks(proc)
    finally:
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
        service.terminate()
        service.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
