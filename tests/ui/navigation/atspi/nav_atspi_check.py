"""Starts the stand-in service and the real program against it and reads the navigation list through
the accessibility bus: its name, its rows (the root entries, then a category's entries after Enter),
the event that a selection move raises with the new row's text, and the event that reads the entry
selected when Enter replaced the rows. Expects a display, a private
session bus and a scratch HOME (run_atspi_test.sh provides them). Exit status 0 when everything holds.

    nav_atspi_check.py PROGRAM STANDIN
"""
import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../gui_support"))
import atspi_support as shared  # noqa: E402

check = shared.check

ROOT = ["A股", "基金", "港股", "美股", "外汇", "新闻", "vedu", "龙虎榜", "股票异动", "日内统计", "策略投研"]
FUNDS = ["基金涨幅排行", "基金跌幅排行", "基金振幅排行", "基金换手排行", "基金量比排行", "基金成交额排行", "返回"]


def row_names(lst):
    # The rows change while the list refills: a row gone between the count and the read means "not yet".
    rows = [lst.getChildAtIndex(i) for i in range(lst.childCount)]
    return None if any(row is None for row in rows) else [row.name for row in rows]


def selection_event(keys, lst, key, expected):
    events = shared.collect_events(["object:active-descendant-changed", "object:selection-changed"],
                                   lambda: keys.press(key))
    check(any(e[0].startswith("object:active-descendant-changed") and e[4] == expected for e in events),
          "%s on the navigation list raises an event carrying %r (%s)" % (key, expected, events))
    selection = lst.querySelection()
    check(selection.nSelectedChildren == 1 and selection.getSelectedChild(0).name == expected,
          "the navigation list's selection names %r" % expected)


def run_checks(proc):
    app = shared.wait_for_app(proc)
    check(app is not None, "the program is on the accessibility bus")
    if app is None:
        return 1
    frame = app.getChildAtIndex(0)
    check(shared.wait_for(lambda: frame.getState().contains(pyatspi.STATE_SHOWING), 10), "the main window is shown")
    lists = [o for o in shared.walk(frame) if o.name == "导航列表" and o.getRole() == pyatspi.ROLE_LIST]
    check(len(lists) == 1, "the navigation list is one list named 导航列表")
    if not lists:
        return 1
    nav = lists[0]
    check(row_names(nav) == ROOT, "the navigation list shows the root entries (%s)" % row_names(nav))
    rows = [nav.getChildAtIndex(i) for i in range(nav.childCount)]
    check(all(r.getRole() == pyatspi.ROLE_LIST_ITEM for r in rows), "the root entries are list items")
    check([r.getIndexInParent() for r in rows] == list(range(len(rows))), "the root entries know their index")

    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + 20, pyatspi.MOUSE_ABS)
    keys = shared.Keys()
    focus = shared.collect_events(["object:state-changed:focused"], lambda: keys.press("n", "Alt_L"))
    check(("导航列表", pyatspi.ROLE_LIST) in shared.focused_names(focus),
          "Alt+N gives the navigation list the focus (%s)" % shared.focused_names(focus))

    selection_event(keys, nav, "Down", "基金")
    # The entries replace the rows under the focus with the first one selected: it is read at once.
    events = shared.collect_events(["object:active-descendant-changed"], lambda: keys.press("Return"), seconds=1.3)
    check(shared.wait_for(lambda: row_names(nav) == FUNDS, 5),
          "Enter on 基金 lists the fund entries (%s)" % row_names(nav))
    check(any(e[1] == "导航列表" and e[4] == FUNDS[0] for e in events),
          "within 1 s of Enter on 基金 an event names the selected entry %r (%s)" % (FUNDS[0], events))
    selection_event(keys, nav, "Down", "基金跌幅排行")
    keys.press("BackSpace")
    check(shared.wait_for(lambda: row_names(nav) == ROOT, 5), "Backspace returns to the root entries")
    # The rows and the selection reach the bus apart: wait for the selection too.
    check(shared.wait_for(lambda: shared.selected_name(nav) == "基金", 5),
          "the root entry that was entered is selected again (%s)" % shared.selected_name(nav))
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
