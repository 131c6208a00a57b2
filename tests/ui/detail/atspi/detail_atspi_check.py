"""Starts the stand-in service and the real program against it, opens the quote detail dialog of
600000 from the search box with real key presses, and reads the dialog through the accessibility bus:
its quote list with one child per line and the line texts as names, its first loaded line read as it
replaces the loading line, the chart as a named object, a
selection move that raises an event carrying the new line's text, and Escape closing the dialog.
Expects a display, a private session bus and a scratch HOME (run_atspi_test.sh provides them).
Exit status 0 when everything holds.

    detail_atspi_check.py PROGRAM STANDIN
"""
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "speech", "atspi"))
from program_atspi_check import (Keys, check, check_row_selection, collect_events, failures,  # noqa: E402
                                 program_environment, start_standin, wait_for, wait_for_app, walk)


def find(root, name, role):
    for obj in walk(root):
        try:
            if obj.name == name and obj.getRole() == role:
                return obj
        except Exception:
            continue
    return None


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def run_checks(proc):
    app = wait_for_app(proc)
    check(app is not None, "the program is on the accessibility bus")
    if app is None:
        return 1
    frame = windows(app)[0]
    check(wait_for(lambda: frame.getState().contains(pyatspi.STATE_SHOWING), 10), "the main window is shown")
    keys = Keys()
    search = find(frame, "搜索", pyatspi.ROLE_TEXT)
    check(search is not None, "the search box is on the bus")
    if search is None:
        return 1
    # Let the instrument catalogue load, then type the code and press Enter.
    time.sleep(5)
    search.queryComponent().grabFocus()
    time.sleep(0.5)
    for digit in "600000":
        keys.press(digit)
        time.sleep(0.05)
    time.sleep(1.5)
    # The quote list opens with the focus on "加载中..."; the loaded lines replace it under the focus.
    descendant = ["object:active-descendant-changed"]
    events = collect_events(descendant, lambda: keys.press("Return"), seconds=8)

    def detail_dialog():
        for w in windows(app):
            # A window that is going away reads as None while it is being removed.
            if w is not None and w.name == "行情详情":
                return w
        return None

    # On a loaded machine the catalogue may still be loading at the first Enter: one more try.
    if not wait_for(lambda: detail_dialog() is not None, 10):
        search.queryComponent().grabFocus()
        time.sleep(1.0)
        events += collect_events(descendant, lambda: keys.press("Return"), seconds=8)
    check(wait_for(lambda: detail_dialog() is not None, 15), "Enter in the search box opens the detail dialog")
    dialog = detail_dialog()
    if dialog is None:
        return 1
    check(dialog.getRole() == pyatspi.ROLE_DIALOG, "the detail dialog has the dialog role (%s)" % dialog.getRoleName())
    quotes = find(dialog, "行情列表", pyatspi.ROLE_LIST)
    check(quotes is not None, "the quote list is on the bus as 行情列表")
    if quotes is None:
        return 1
    check(wait_for(lambda: quotes.childCount > 3 and quotes.getChildAtIndex(1).name.startswith("最新价："), 15),
          "the quote list shows its lines (%d children)" % quotes.childCount)
    names = [quotes.getChildAtIndex(i).name for i in range(quotes.childCount)]
    check(names and names[0] == "股票：浦发银行，代码600000", "the first line names the stock (%s)" % names[:3])
    check(any(e[1] == "行情列表" and e[4] == "股票：浦发银行，代码600000" for e in events),
          "the quote list reads its first loaded line when it replaces 加载中... (%s)" % events)
    check(all(quotes.getChildAtIndex(i).getRole() == pyatspi.ROLE_LIST_ITEM for i in range(quotes.childCount)),
          "every line is a list item")
    # The supplementary rows re-render the list as they arrive; the action rows close it each time.
    check(wait_for(lambda: "查看公告，回车打开当前股票公告列表" in
                   [quotes.getChildAtIndex(i).name for i in range(quotes.childCount)], 10),
          "an action row reads its text and its hint (%s)" % names[-8:])
    check(find(dialog, "行情图表", pyatspi.ROLE_PANEL) is not None or
          any(o.name == "行情图表" for o in walk(dialog)), "the chart is a named object")
    check(find(dialog, "摘要", pyatspi.ROLE_PANEL) is not None or any(o.name == "摘要" for o in walk(dialog)),
          "the summary is a named object")
    check_row_selection(keys, quotes)
    keys.press("Escape")
    check(wait_for(lambda: detail_dialog() is None, 10), "Escape closes the detail dialog")
    return 1 if failures else 0


def main():
    program, standin = sys.argv[1], sys.argv[2]
    home = os.environ["HOME"]
    with open(os.path.join(home, ".asoundrc"), "w", encoding="ascii") as f:
        f.write("pcm.!default { type null }\n")
    service, variables = start_standin(standin, home)
    proc = subprocess.Popen([program], env=program_environment(home, variables))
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
