"""Reads the news lists through the accessibility bus, as a screen reader meets them.

First the news list of a stock (the window program opens it as the quote detail's "查看新闻" does):
the dialog 新闻 with the dialog role, its named list and buttons, one row per news item of the
stand-in's page with the row's text as its name, a selection move that raises an event carrying the
new row's text, Enter opening the item's detail as named rows, and Escape closing the detail and then
the list (which ends the program).

Then the real program against the stand-in service, by its keys alone: the navigation's 新闻 category
and its 财经新闻 entry fill the main list with the news feed, a selection move there raises the event
with the row's text, and Enter on a row opens its detail.

Expects a display, a private session bus and a scratch HOME (run_atspi_test.sh provides them).
Exit status 0 when everything holds.

    info_news_atspi_check.py WINDOW PROGRAM STANDIN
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
          "%s in %s raises an event carrying the row's text %r (%s)" % (key, lst.name, expected, events))
    selection = lst.querySelection()
    check(selection.nSelectedChildren >= 1 and selection.getSelectedChild(0).name == expected,
          "the list's selection names %r" % expected)


def run_checks(proc):
    app = bus.wait_for_app(proc)
    check(app is not None, "the window program is on the accessibility bus")
    if app is None:
        return
    check(bus.wait_for(lambda: bus.window_named(app, "新闻") is not None, 15), "the news list dialog opens")
    dialog = bus.window_named(app, "新闻")
    if dialog is None:
        return
    check(dialog.getRole() == pyatspi.ROLE_DIALOG, "the news list has the dialog role (%s)" % dialog.getRoleName())
    list_roles = (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE)
    # The program names the list "新闻列表"; the naming rules drop the word 列表 (the role says it).
    lists = named(dialog, "新闻", list_roles)
    check(len(lists) == 1, "the list is one object named 新闻 (%s)"
          % [(o.name, o.getRoleName()) for o in bus.walk(dialog) if o.getRole() in list_roles])
    if not lists:
        return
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


def run_feed_checks(proc):
    app = bus.wait_for_app(proc)
    check(app is not None, "the program is on the accessibility bus")
    if app is None:
        return
    frame = app.getChildAtIndex(0)
    check(bus.wait_for(lambda: frame.getState().contains(pyatspi.STATE_SHOWING), 10), "the main window is shown")
    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + 20, pyatspi.MOUSE_ABS)
    keys = bus.Keys()
    navs = named(frame, "导航列表", (pyatspi.ROLE_LIST,))
    if not navs:
        check(False, "the navigation list is on the bus")
        return
    nav = navs[0]
    keys.press("n", "Alt_L")
    check(bus.wait_for(lambda: nav.getState().contains(pyatspi.STATE_FOCUSED), 5), "Alt+N focuses the navigation list")
    check(bus.move_selection_to(keys, nav, "新闻"), "Down reaches the root entry 新闻 (%s)" % bus.selected_name(nav))
    keys.press("Return")
    check(bus.wait_for(lambda: "财经新闻" in names(rows_of(nav)), 5), "Enter on 新闻 lists its entries")
    check(bus.move_selection_to(keys, nav, "财经新闻"), "Down reaches 财经新闻 (%s)" % bus.selected_name(nav))
    keys.press("Return")

    def feed_list():
        for lst in named(frame, "导航列表", (pyatspi.ROLE_LIST,)) + named(frame, "自选股列表", (pyatspi.ROLE_LIST,)):
            if any(n.startswith("央行开展逆回购操作") for n in names(rows_of(lst))):
                return lst
        return None

    check(bus.wait_for(lambda: feed_list() is not None, 15), "Enter on 财经新闻 shows the news feed in the main list")
    feed = feed_list()
    if feed is None:
        return
    rows = names(rows_of(feed))
    check(len(rows) == 2 and all(rows), "the feed has one named row per news item (%s)" % rows)
    check(all(r.getRole() == pyatspi.ROLE_LIST_ITEM for r in rows_of(feed)), "the feed's rows are list items")
    check(bus.wait_for(lambda: feed.getState().contains(pyatspi.STATE_FOCUSED), 5), "the feed has the focus")
    if len(rows) == 2:
        selection_event(keys, feed, "Down", rows[1])
        selection_event(keys, feed, "Up", rows[0])
    keys.press("Return")
    check(bus.wait_for(lambda: bus.window_named(app, "新闻详情") is not None, 10), "Enter on a feed row opens its detail")
    detail = bus.window_named(app, "新闻详情")
    if detail is not None:
        lists = named(detail, "新闻详情", (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE))
        check(bool(lists) and "标题: 央行开展逆回购操作" in names(rows_of(lists[0])),
              "the detail reads the item's lines (%s)" % (names(rows_of(lists[0])) if lists else None))
        keys.press("Escape")
        check(bus.wait_for(lambda: bus.window_named(app, "新闻详情") is None, 10), "Escape closes the detail")


def main():
    window, program, standin = sys.argv[1], sys.argv[2], sys.argv[3]
    home = os.environ["HOME"]
    bus.silence_sound(home)
    proc = subprocess.Popen([window], env=bus.program_environment(home, {}))
    try:
        run_checks(proc)
    finally:
        bus.stop_process(proc)
    bus.run_program_against_standin(program, standin, run_feed_checks)
    return 1 if bus.failures else 0


if __name__ == "__main__":
    sys.exit(main())
