"""Starts the stand-in service and the real program against it, then reads the program through the
accessibility bus: the names and roles of the main window's areas and controls, the lists, the focus
events of the program's own keys and the status line's text reaching the object with the focus, the
search field keeping the focus on Up and Down, and no loose hint text on the focus path back from a
dialog.
Moving the selection is checked on every list that has rows; lists stay empty until their views fill
them. Expects a display, a private session bus and a scratch HOME (run_atspi_test.sh provides them).
Exit status 0 when everything holds.

    program_atspi_check.py PROGRAM STANDIN
"""
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "gui_support"))
# The shared helpers; the names stay importable from here for the checks that import them from this script.
from atspi_support import (Keys, ancestors, check, check_row_selection, choose_from_main_menu,  # noqa: E402,F401
                           collect_events, failures, find_app, focused_names, program_environment, silence_sound,
                           start_standin, stop_process, wait_for, wait_for_app, walk, window_named)


def main():
    program, standin = sys.argv[1], sys.argv[2]
    home = os.environ["HOME"]
    silence_sound(home)

    service, variables = start_standin(standin, home)
    check("KELVANE_API" in variables, "the stand-in service reports its addresses")
    started = time.time()
    proc = subprocess.Popen([program], env=program_environment(home, variables))
    try:
        return run_checks(proc, started, home)
    finally:
        stop_process(proc)
        service.terminate()
        service.wait(timeout=10)


def loose_texts(area):
    """The texts a screen reader reads with an area the focus enters: showing labels under it (not
    inside a list or a choice) that relate to no control, of three words or more."""
    out = []

    def visit(obj, depth):
        for i in range(obj.childCount if depth < 30 else 0):
            child = obj.getChildAtIndex(i)
            if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
                continue
            role = child.getRole()
            if role in (pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST, pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_MENU_BAR):
                continue
            if role == pyatspi.ROLE_LABEL and not child.getRelationSet() and len(child.name.split()) >= 3:
                out.append(child.name)
            visit(child, depth + 1)

    visit(area, 0)
    return out


def run_checks(proc, started, home):
    app = wait_for_app(proc)
    check(app is not None, "the program is on the accessibility bus")
    if app is None:
        return 1

    # The start shows the main window and nothing else: no dialog waits for an answer.
    frames = [app.getChildAtIndex(i) for i in range(app.childCount)]
    check([(w.name, w.getRole()) for w in frames] == [("凯澜行情", pyatspi.ROLE_FRAME)],
          "the main window is the program's only window (%s)" % [(w.name, w.getRoleName()) for w in frames])
    frame = frames[0] if frames else None
    if frame is None:
        return 1
    check(wait_for(lambda: frame.getState().contains(pyatspi.STATE_SHOWING), 10), "the main window is shown")
    check(os.path.exists(os.path.join(home, "Documents/RadAzIruzor/apps/varnel/ui_prefs.ini")),
          "the program keeps its files in the scratch home")

    objects = list(walk(frame))

    def named(name, role):
        # A choice's inner focus object carries the choice's name and role; it is the choice's child.
        return [o for o in objects if o.name == name and o.getRole() == role
                and not (o.parent is not None and o.parent.name == name and o.parent.getRole() == role)]

    # The areas and controls with their accessible names. The summary panel and the watch header
    # answer with their window names, which come before the fixed names of their accessible objects.
    expected = [
        ("主界面", pyatspi.ROLE_PANEL, "凯澜行情"),
        ("行情摘要", pyatspi.ROLE_PANEL, "主界面"),
        ("搜索区", pyatspi.ROLE_PANEL, "主界面"),
        ("搜索", pyatspi.ROLE_TEXT, "搜索区"),
        ("内容区", pyatspi.ROLE_PANEL, "主界面"),
        ("导航区", pyatspi.ROLE_PANEL, "内容区"),
        ("自选股区", pyatspi.ROLE_PANEL, "内容区"),
        ("自选股头部", pyatspi.ROLE_PANEL, "自选股区"),
        ("分类", pyatspi.ROLE_COMBO_BOX, "自选股头部"),
        ("排序", pyatspi.ROLE_COMBO_BOX, "自选股头部"),
        ("报价列头", pyatspi.ROLE_PANEL, "自选股头部"),
        ("状态栏", pyatspi.ROLE_PANEL, "主界面"),
        ("自选股列表", pyatspi.ROLE_LIST, "自选股区"),
        ("导航列表", pyatspi.ROLE_LIST, "导航区"),
        ("搜索候选列表", pyatspi.ROLE_LIST, "搜索区"),
    ]
    for name, role, inside in expected:
        found = named(name, role)
        check(len(found) == 1 and inside in ancestors(found[0]),
              "%s is one %s inside %s" % (name, role, inside))
    summary = named("行情摘要", pyatspi.ROLE_PANEL)
    check(bool(summary) and [summary[0].getChildAtIndex(i).name for i in range(summary[0].childCount)]
          == ["自选 0", "上涨 0", "下跌 0", "平盘 0"], "the summary strip reads its four counts")
    status_bar = named("状态栏", pyatspi.ROLE_PANEL)
    status_label = status_bar[0].getChildAtIndex(0) if status_bar and status_bar[0].childCount else None
    check(status_label is not None and status_label.name == "请选择左侧导航",
          "the status line reads the navigation root's 请选择左侧导航")
    sort = named("排序", pyatspi.ROLE_COMBO_BOX)
    if sort:
        items = [o.name for o in walk(sort[0]) if o.getRole() == pyatspi.ROLE_MENU_ITEM]
        check(items == ["默认顺序", "涨幅从高到低", "涨幅从低到高", "代码升序", "名称升序"],
              "the sort choice offers its five orders (%s)" % items)
        # What really takes the focus for the choice is in the tree, named, and reads the current item.
        inner = [sort[0].getChildAtIndex(i) for i in range(sort[0].childCount)]
        inner = [o for o in inner if o is not None and o.getState().contains(pyatspi.STATE_FOCUSABLE)]
        check(len(inner) == 1 and inner[0].name == "排序" and inner[0].description == "默认顺序",
              "the sort choice's focus object is its named child reading its item (%s)"
              % [(o.name, o.getRoleName(), o.description) for o in inner])

    watch = named("自选股列表", pyatspi.ROLE_LIST)
    if not watch:
        return 1
    watch = watch[0]
    check(wait_for(lambda: watch.getState().contains(pyatspi.STATE_FOCUSED), 10),
          "the watch list has the focus after the start")
    lists = [o for o in objects if o.getRole() == pyatspi.ROLE_LIST]

    # Keys go where the pointer is when no window manager runs: keep it over the main window.
    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + 20, pyatspi.MOUSE_ABS)
    keys = Keys()
    focus_kinds = ["object:state-changed:focused"]

    # F2 on the watch list without a selected stock puts a hint on the status line; the text reaches
    # the object with the focus and the status line's own name.
    events = collect_events(["object:property-change:accessible-description",
                             "object:property-change:accessible-name"], lambda: keys.press("F2"))
    hint = "请先选中自选股"
    check(any(e[0].endswith("accessible-description") and e[1] == "自选股列表" and e[4] == hint for e in events),
          "the status text reaches the focused watch list (%s)" % events)
    check(status_label is not None and status_label.name == hint, "the status line reads the hint")

    # Tab from the watch list: the program's focus cycle wraps round to the search field.
    events = collect_events(focus_kinds, lambda: keys.press("Tab"))
    check(("搜索", pyatspi.ROLE_TEXT) in focused_names(events),
          "Tab moves the focus from the watch list to the search field (%s)" % focused_names(events))
    # Alt+M brings the focus back to the watch list.
    events = collect_events(focus_kinds, lambda: keys.press("m", "Alt_L"))
    check(("自选股列表", pyatspi.ROLE_LIST) in focused_names(events),
          "Alt+M gives the watch list the focus (%s)" % focused_names(events))
    # Shift+Tab from the watch list goes to the sort choice: the object that gets the focus there is
    # named after the choice. Alt+M again.
    events = collect_events(focus_kinds, lambda: keys.press("Tab", "Shift_L"))
    check(("排序", pyatspi.ROLE_COMBO_BOX) in focused_names(events),
          "Shift+Tab from the watch list focuses the named sort choice (%s)" % focused_names(events))
    events = collect_events(focus_kinds, lambda: keys.press("m", "Alt_L"))

    # Up and Down in the empty search field have nothing to do there: the focus stays in the field
    # (the toolkit would move it to the nearest panel).
    search = named("搜索", pyatspi.ROLE_TEXT)
    if search:
        collect_events(focus_kinds, lambda: keys.press("Tab"))
        for key in ("Down", "Up", "Down"):
            events = collect_events(focus_kinds, lambda: keys.press(key), seconds=1.0)
            check(focused_names(events) == [] and search[0].getState().contains(pyatspi.STATE_FOCUSED),
                  "%s in the empty search field keeps the focus there (%s)" % (key, focused_names(events)))
        collect_events(focus_kinds, lambda: keys.press("m", "Alt_L"))

    # Back from a dialog, the focus path reads no loose hint or summary text: each is related to the
    # control it is about (a screen reader reads the texts of an area that relate to nothing).
    choose_from_main_menu(frame, keys, "设置")
    check(wait_for(lambda: window_named(app, "设置") is not None, 10),
          "菜单(A) 设置(T) opens the settings dialog")
    dialog = window_named(app, "设置")
    close = [o for o in walk(dialog) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name.startswith("关闭")] \
        if dialog else []
    if close:
        close[0].queryAction().doAction(0)
    check(wait_for(lambda: window_named(app, "设置") is None, 10), "the settings dialog closes")
    # Without a window manager nothing gives the main window the keyboard back; on a desktop the focus
    # returns to the watch list, the path read from here.
    path = [watch]
    while path[-1].parent is not None and path[-1] != frame:
        path.append(path[-1].parent)
    loose = [(area.name, text) for area in path for text in loose_texts(area)]
    check(loose == [], "no area on the focus path has a loose text of three words or more (%s)" % loose)

    # Moving the selection: only lists that have rows can show it.
    with_rows = [lst for lst in lists if lst.childCount > 0 and lst.getState().contains(pyatspi.STATE_SHOWING)]
    for lst in with_rows:
        rows = [lst.getChildAtIndex(i) for i in range(lst.childCount)]
        check(all(r is not None and r.getRole() == pyatspi.ROLE_LIST_ITEM and r.name for r in rows),
              "the rows of %s are named list items" % lst.name)
        check([r.getIndexInParent() for r in rows] == list(range(len(rows))), "the rows of %s know their index" % lst.name)
        check_row_selection(keys, lst)
    if not with_rows:
        print("note: no list of the main window has rows yet; the selection event is not read here", flush=True)

    # The first server check runs 5 s after the start; with the stand-in answering, the status line
    # shows no server failure.
    remaining = started + 7.0 - time.time()
    if remaining > 0:
        time.sleep(remaining)
    check(status_label is not None and "[服务器异常]" not in status_label.name,
          "the server check reaches the stand-in service (%s)" % (status_label.name if status_label else None))

    # The menu's close item ends the program: the window goes at once, the process after its cue.
    close_items = [o for o in walk(frame) if o.getRole() == pyatspi.ROLE_MENU_ITEM and o.name == "关闭软件(B)"]
    check(len(close_items) == 1, "the menu has its close item")
    if close_items:
        close_items[0].queryAction().doAction(0)
        try:
            code = proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, "closing through the menu ends the program with status 0 (%s)" % code)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
