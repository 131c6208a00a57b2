"""Reads the news list of a stock through the accessibility bus, as a screen reader meets it: the
dialog 新闻 with the dialog role, its named list and buttons, one row per news item of the stand-in's
page with the row's text as its name, a selection move that raises an event carrying the new row's
text, Enter opening the item's detail as named rows, and Escape closing the detail and then the list
(which ends the program). Expects a display, a private session bus and a scratch HOME
(run_atspi_test.sh provides them). Exit status 0 when everything holds.

    info_news_atspi_check.py PROGRAM
"""
import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "gui_support"))
import atspi_support as bus  # noqa: E402

check = bus.check

# The stand-in's first page of news of 600000, as the list shows it (its item without title and code
# is left out by the news client).
ROWS = ["浦发银行发布年度业绩快报 | 2024-01-02 18:30:00 | 证券时报",
        "银行板块午后走强 | 2024-01-02 13:05:00 | 东方财富网"]


def rows_of(lst):
    """The row objects of a list as the bus shows them: a toolkit list box is a table whose cells are
    the rows (one column); an owner-drawn list has list items."""
    children = [lst.getChildAtIndex(i) for i in range(lst.childCount)]
    return [c for c in children if c is not None and c.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM)]


def names(objects):
    return [o.name for o in objects]


def named(window, name, roles):
    return [o for o in bus.walk(window) if o.name == name and o.getRole() in roles]


def selection_event(keys, lst, key, expected):
    events = bus.collect_events(["object:active-descendant-changed", "object:selection-changed"],
                                lambda: keys.press(key))
    check(any(e[0].startswith("object:active-descendant-changed") and e[4] == expected for e in events),
          "%s in the news list raises an event carrying the row's text %r (%s)" % (key, expected, events))
    selection = lst.querySelection()
    check(selection.nSelectedChildren >= 1 and selection.getSelectedChild(0).name == expected,
          "the list's selection names %r" % expected)


def run_checks(proc):
    app = bus.wait_for_app(proc)
    check(app is not None, "the program is on the accessibility bus")
    if app is None:
        return 1
    check(bus.wait_for(lambda: bus.window_named(app, "新闻") is not None, 15), "the news list dialog opens")
    dialog = bus.window_named(app, "新闻")
    if dialog is None:
        return 1
    check(dialog.getRole() == pyatspi.ROLE_DIALOG, "the news list has the dialog role (%s)" % dialog.getRoleName())
    list_roles = (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE)
    # The program names the list "新闻列表"; the naming rules drop the word 列表 (the role says it).
    lists = named(dialog, "新闻", list_roles)
    check(len(lists) == 1, "the list is one object named 新闻 (%s)"
          % [(o.name, o.getRoleName()) for o in bus.walk(dialog) if o.getRole() in list_roles])
    if not lists:
        return 1
    news = lists[0]
    check(bus.wait_for(lambda: names(rows_of(news)) == ROWS, 15),
          "the list shows one row per news item with its text (%s)" % names(rows_of(news)))
    for label in ("上一页", "下一页", "返回"):
        check(len(named(dialog, label, (pyatspi.ROLE_PUSH_BUTTON,))) == 1, "the button %s is named" % label)
    unnamed = [o.getRoleName() for o in bus.walk(dialog)
               if o.getState().contains(pyatspi.STATE_FOCUSABLE) and o.getState().contains(pyatspi.STATE_SHOWING)
               and not o.name and o.getRole() not in (pyatspi.ROLE_TABLE_CELL,)]
    check(not unnamed, "every focusable control of the dialog has a name (%s)" % unnamed)

    # Keys go where the pointer is when no window manager runs: keep it over the dialog.
    extents = dialog.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + 20, pyatspi.MOUSE_ABS)
    keys = bus.Keys()
    news.queryComponent().grabFocus()
    check(bus.wait_for(lambda: news.getState().contains(pyatspi.STATE_FOCUSED), 5), "the news list has the focus")
    selection_event(keys, news, "Down", ROWS[1])

    keys.press("Return")
    check(bus.wait_for(lambda: bus.window_named(app, "新闻详情") is not None, 15), "Enter opens the news detail")
    detail = bus.window_named(app, "新闻详情")
    if detail is not None:
        detail_lists = named(detail, "新闻详情", list_roles)
        check(len(detail_lists) == 1, "the detail's list is named 新闻详情")
        if detail_lists:
            rows = detail_lists[0]
            check(bus.wait_for(lambda: "标题: 银行板块午后走强" in names(rows_of(rows)), 5),
                  "the detail reads its labelled lines (%s)" % names(rows_of(rows)))
        keys.press("Escape")
        check(bus.wait_for(lambda: bus.window_named(app, "新闻详情") is None, 10), "Escape closes the detail")
    keys.press("Escape")
    try:
        code = proc.wait(timeout=15)
    except subprocess.TimeoutExpired:
        code = None
    check(code == 0, "Escape closes the news list and the program ends with status 0 (%s)" % code)
    return 1 if bus.failures else 0


def main():
    program = sys.argv[1]
    home = os.environ["HOME"]
    bus.silence_sound(home)
    proc = subprocess.Popen([program], env=bus.program_environment(home, {}))
    try:
        return run_checks(proc)
    finally:
        bus.stop_process(proc)


if __name__ == "__main__":
    sys.exit(main())
