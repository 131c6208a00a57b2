"""Starts the stand-in service and the real program against it, logs in with the demo account through
the login dialog, and reads the watch list the way a screen-reader user meets it, through the
accessibility bus only: reaching it by keyboard, its name and the category choice's, its rows with the
watched stocks, the event that a selection move raises with the row's text, the quote refresh reaching
the rows, the context menu opened from the keyboard and closed with Escape, and a clean end. Expects a
display, a private session bus and a scratch HOME (run_atspi_test.sh provides them). Exit status 0 when
everything holds.

    watch_atspi_check.py PROGRAM STANDIN
"""
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../gui_support"))
import atspi_support as shared  # noqa: E402

check = shared.check
safe = shared.safe
showing = shared.showing

MAIN_WINDOW = "凯澜行情"
# The stand-in's demo account, its categories as the category choice offers them (the default
# category first) and the stocks of its default category.
DEMO_PHONE, DEMO_PASSWORD = "13800138000", "demo1234"
CATEGORIES = ["默认分类", "关注"]
WATCHED = ["浦发银行", "平安银行"]
OTHER_CATEGORY_STOCKS = ["贵州茅台"]
# 平安银行's price moves with every quote request the stand-in answers.
MOVING = "平安银行"
# Generous: the machine may be busy with other builds and tests.
SLOW = 30


def row_names(lst):
    """The rows' texts, or None while the list is being refilled."""
    def read():
        rows = [lst.getChildAtIndex(i) for i in range(lst.childCount)]
        return None if any(row is None for row in rows) else [row.name for row in rows]
    return safe(read)


def selected_name(lst):
    def read():
        selection = lst.querySelection()
        return selection.getSelectedChild(0).name if selection.nSelectedChildren == 1 else None
    return safe(read)


def selected_index(lst):
    def read():
        selection = lst.querySelection()
        return selection.getSelectedChild(0).getIndexInParent() if selection.nSelectedChildren == 1 else -1
    return safe(read, -1)


def stock_of(text):
    """The watched stock that a row's text speaks of, or None."""
    for name in WATCHED + OTHER_CATEGORY_STOCKS:
        if text and text.startswith(name):
            return name
    return None


def has_price(text):
    # A row without a quote is the name and code alone; a quoted row reads "最新" and the price
    # ("最新10.00" in the drawn text, "，最新 10.00" once the row is selected and spoken).
    return text is not None and "最新" in text


def focused(obj):
    return safe(lambda: obj.getState().contains(pyatspi.STATE_FOCUSED), False)


def log_in(app, frame, keys):
    """The demo account through the account centre's 登录 and the login dialog, as a user does it."""
    if not shared.choose_from_main_menu(frame, keys, "会员中心"):
        return False
    if not shared.wait_for(lambda: shared.window_named(app, "会员中心") is not None, SLOW):
        check(False, "the account centre opens")
        return False
    centre = shared.window_named(app, "会员中心")
    login = [o for o in shared.walk(centre)
             if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and (o.name or "").startswith("登录")]
    check(len(login) == 1, "the account centre has its 登录 button")
    if not login:
        return False
    login[0].queryAction().doAction(0)
    if not shared.wait_for(lambda: shared.window_named(app, "会员中心登录") is not None, SLOW):
        check(False, "the login dialog opens")
        return False
    dialog = shared.window_named(app, "会员中心登录")
    fields = list(shared.walk(dialog))
    phone = [o for o in fields if o.name == "手机号" and o.getRole() == pyatspi.ROLE_TEXT]
    password = [o for o in fields if o.name == "密码" and o.getRole() == pyatspi.ROLE_PASSWORD_TEXT]
    ok = [o for o in fields if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and (o.name or "").startswith("登录")]
    check(len(phone) == 1 and len(password) == 1 and len(ok) == 1, "the login dialog has its fields and 登录")
    if not (phone and password and ok):
        return False
    phone[0].queryEditableText().setTextContents(DEMO_PHONE)
    password[0].queryEditableText().setTextContents(DEMO_PASSWORD)
    ok[0].queryAction().doAction(0)

    def success_box():
        current = shared.find_app(app.get_process_id()) or app
        for i in range(current.childCount):
            w = safe(lambda: current.getChildAtIndex(i))
            if w is not None and safe(lambda: any(o.name == "恭喜登录成功" for o in shared.walk(w)), False):
                return w
        return None

    logged_in = shared.wait_for(lambda: success_box() is not None, SLOW)
    check(logged_in, "the demo account logs in (the box 恭喜登录成功)")
    box = success_box()
    if box is not None:
        confirm = [o for o in shared.walk(box) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        if confirm:
            confirm[0].queryAction().doAction(0)
    shared.wait_for(lambda: success_box() is None, SLOW)
    return logged_in


def find_watch_list(frame):
    lists = [o for o in shared.walk(frame)
             if o.getRole() == pyatspi.ROLE_LIST and (o.name or "").startswith("自选股")]
    return lists[0] if len(lists) == 1 else None


def selection_move(keys, lst, key, target):
    """Presses key on the watch list; the event that reaches the bus carries the new row's text, which
    is the row's name as the list then exposes it."""
    before = row_names(lst) or []
    expected_stock = stock_of(before[target]) if target < len(before) else None
    events = shared.collect_events(["object:active-descendant-changed", "object:selection-changed"],
                                   lambda: keys.press(key), seconds=4.0)
    carried = [e[4] for e in events if e[0].startswith("object:active-descendant-changed") and e[4]]
    check(expected_stock is not None and any(stock_of(text) == expected_stock for text in carried),
          "%s on the watch list raises an event carrying the row of %s (%s)" % (key, expected_stock, carried))
    # What is spoken for the selected quote row: the name, the code and the quote, joined by "，".
    check(any(text.startswith(expected_stock + "，") and "，最新 " in text for text in carried if expected_stock),
          "the event's text is the spoken quote phrase of the row (%s)" % carried)
    check(shared.wait_for(lambda: selected_index(lst) == target, 5),
          "the watch list's selection is row %d after %s" % (target, key))
    name = selected_name(lst)
    check(stock_of(name) == expected_stock, "the selected row reads %s (%s)" % (expected_stock, name))


def check_quote_refresh(keys, lst):
    """The 3-second quote refresh reaches the rows: what the selected row of the moving stock says when
    it is read again (Down on the last row, Up on the first, announce the row anew) carries the newer
    price that the refresh brought."""
    names = row_names(lst) or []
    target = next((i for i, text in enumerate(names) if stock_of(text) == MOVING), None)
    check(target is not None, "the watch list has a row of %s" % MOVING)
    if target is None:
        return
    # To the moving stock's row, then the key that stays on it and reads it again.
    step = "Down" if target > selected_index(lst) else "Up"
    while selected_index(lst) != target and safe(lambda: lst.childCount, 0) > 0:
        before = selected_index(lst)
        keys.press(step)
        if not shared.wait_for(lambda: selected_index(lst) != before, 5):
            break
    check(selected_index(lst) == target, "the row of %s is selected" % MOVING)
    again = "Down" if target == safe(lambda: lst.childCount, 0) - 1 else "Up"
    if again == "Up" and target != 0:
        print("note: the row of %s is neither the first nor the last; it cannot be read again by key" % MOVING)
        return

    def read_again():
        events = shared.collect_events(["object:active-descendant-changed"], lambda: keys.press(again), seconds=2.0)
        return [e[4] for e in events if e[4] and stock_of(e[4]) == MOVING]

    first = read_again() or read_again() or read_again()
    check(bool(first) and has_price(first[0]),
          "%s on the selected row of %s reads it again with its quote (%s)" % (again, MOVING, first))
    if not first:
        return
    heard = [first[0]]
    deadline = time.time() + 2 * SLOW
    while time.time() < deadline and all(text == first[0] for text in heard):
        heard += read_again()
    check(any(text != first[0] and has_price(text) for text in heard),
          "the quote refresh brings %s's new price to its row (%s)" % (MOVING, sorted(set(heard))))
    check(stock_of(selected_name(lst)) == MOVING and has_price(selected_name(lst)),
          "the selected row reads %s with a price (%s)" % (MOVING, selected_name(lst)))


def check_category_switch(keys, choice, lst):
    """Down and Up on the focused category choice switch the category: the choice tells which one is
    chosen and the watch list shows that category's stocks."""
    def chosen():
        def read():
            selection = choice.querySelection()
            return selection.getSelectedChild(0).name if selection.nSelectedChildren == 1 else None
        return safe(read)

    def stocks():
        return [stock_of(n) for n in row_names(lst) or []]

    check(chosen() == CATEGORIES[0], "the category choice reads %s at first (%s)" % (CATEGORIES[0], chosen()))
    for key, category, expected in (("Down", CATEGORIES[1], OTHER_CATEGORY_STOCKS), ("Up", CATEGORIES[0], WATCHED)):
        keys.press(key)
        check(shared.wait_for(lambda: chosen() == category, SLOW),
              "%s on the category choice chooses %s (%s)" % (key, category, chosen()))
        check(shared.wait_for(lambda: stocks() == expected, SLOW),
              "the watch list then shows %s (%s)" % (expected, row_names(lst)))
    # The toolkit's inner combo box may be the object that holds the focus.
    check(any(focused(o) for o in shared.walk(choice)), "the category choice keeps the focus while the list reloads")


def check_context_menu(app, frame, keys, lst):
    """The Menu key on the selected row opens the context menu with named items; Escape closes it and
    gives the focus back to the list."""
    def shown_menu():
        """The entries of the popup menu that is shown (its own window beside the main window)."""
        current = shared.find_app(app.get_process_id()) or app
        for i in range(safe(lambda: current.childCount, 0)):
            window = safe(lambda: current.getChildAtIndex(i))
            if window is None or safe(lambda: window.name) == MAIN_WINDOW or not showing(window):
                continue
            menus = [o for o in shared.walk(window) if safe(lambda: o.getRole()) == pyatspi.ROLE_MENU]
            if menus:
                top = menus[0]
                entries = [safe(lambda: top.getChildAtIndex(k)) for k in range(safe(lambda: top.childCount, 0))]
                return [o for o in entries if o is not None and safe(lambda: o.getRole()) in
                        (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_CHECK_MENU_ITEM)]
        return []

    events = shared.collect_events(["object:state-changed:focused", "object:state-changed:showing",
                                    "window:create"], lambda: keys.press("Menu"), seconds=4.0)
    opened = shared.wait_for(lambda: len(shown_menu()) > 0, 10)
    check(opened, "the Menu key opens the watch list's context menu (%s)" % events)
    if not opened:
        return
    items = shown_menu()
    names = [safe(lambda: o.name) for o in items]
    check(all(names), "every item of the context menu has a name (%s)" % names)
    for expected in ("公告", "删除自选", "上移", "下移", "移动到分类"):
        check(any(n and n.startswith(expected) for n in names), "the context menu offers %s" % expected)
    # Down moves into the menu: the entry that takes the focus is read by its name.
    focus = shared.collect_events(["object:state-changed:focused", "object:state-changed:selected"],
                                  lambda: keys.press("Down"), seconds=4.0)
    entered = [e[1] for e in focus if e[3] == 1 and e[1] and e[2] != pyatspi.ROLE_LIST]
    check(any(name in names for name in entered), "Down in the context menu reaches a named entry (%s)" % focus)
    keys.press("Escape")
    check(shared.wait_for(lambda: not shown_menu(), 10), "Escape closes the context menu")
    check(shared.wait_for(lambda: focused(lst), 10), "the watch list has the focus again after Escape")


def run_checks(proc):
    app = shared.wait_for_app(proc, SLOW)
    check(app is not None, "the program is on the accessibility bus")
    if app is None:
        return 1
    shared.wait_for(lambda: shared.window_named(app, MAIN_WINDOW) is not None, SLOW)
    frame = shared.window_named(app, MAIN_WINDOW)
    check(frame is not None and shared.wait_for(lambda: showing(frame), SLOW), "the main window is shown")
    if frame is None:
        return 1
    # Keys go where the pointer is when no window manager runs: keep it over the main window.
    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + 200, pyatspi.MOUSE_ABS)
    keys = shared.Keys()
    time.sleep(0.5)

    if not log_in(app, frame, keys):
        return 1

    lst = find_watch_list(frame)
    check(lst is not None, "the content list is one list named 自选股")
    if lst is None:
        print([(o.name, o.getRoleName()) for o in shared.walk(frame) if o.getRole() == pyatspi.ROLE_LIST], flush=True)
        return 1
    # The platform layer reads a list as its name followed by the role word, as it does 导航列表.
    check(lst.name == "自选股列表", "the watch list reads 自选股列表 (%r)" % lst.name)
    # In the server's order: the sort choice starts at 默认顺序.
    loaded = shared.wait_for(lambda: [stock_of(n) for n in row_names(lst) or []] == WATCHED, SLOW)
    check(loaded, "the watch list shows the default category's stocks %s (%s)" % (WATCHED, row_names(lst)))
    rows = safe(lambda: [lst.getChildAtIndex(i) for i in range(lst.childCount)], [])
    check(rows and all(safe(lambda: r.getRole()) == pyatspi.ROLE_LIST_ITEM for r in rows),
          "the watch list's rows are list items")
    check(all(safe(lambda: r.name) for r in rows), "every row of the watch list has a text")

    # The toolkit's choice holds a combo box of its own inside; the outer one is the control.
    choices = [o for o in shared.walk(frame) if o.getRole() == pyatspi.ROLE_COMBO_BOX and showing(o)
               and o.parent.getRole() != pyatspi.ROLE_COMBO_BOX]
    category = [o for o in choices if o.name == "分类"]
    check(len(category) == 1, "the category choice is shown and named 分类 (%s)" % [o.name for o in choices])
    check(len([o for o in choices if o.name == "排序"]) == 1, "the sort choice is named 排序")
    if category:
        entries = [o.name for o in shared.walk(category[0]) if o.getRole() == pyatspi.ROLE_MENU_ITEM]
        check(entries == CATEGORIES,
              "the category choice offers the account's categories (%s)" % entries)

    # By keyboard: Alt+N to the navigation list, Tab to the category choice, Tab to the watch list.
    nav = [o for o in shared.walk(frame) if o.name == "导航列表" and o.getRole() == pyatspi.ROLE_LIST]
    check(len(nav) == 1, "the navigation list reads 导航列表")
    was_focused = bool(nav) and focused(nav[0])
    focus = shared.collect_events(["object:state-changed:focused"], lambda: keys.press("n", "Alt_L"), seconds=4.0)
    check(bool(nav) and shared.wait_for(lambda: focused(nav[0]), 5) and
          (was_focused or ("导航列表", pyatspi.ROLE_LIST) in shared.focused_names(focus)),
          "Alt+N focuses the navigation list (focused before: %s; %s)" % (was_focused, shared.focused_names(focus)))
    focus = shared.collect_events(["object:state-changed:focused"], lambda: keys.press("Tab"), seconds=4.0)
    check(("分类", pyatspi.ROLE_COMBO_BOX) in shared.focused_names(focus),
          "Tab from the navigation list focuses the category choice named 分类 (%s)" % shared.focused_names(focus))
    if category:
        check_category_switch(keys, category[0], lst)
    focus = shared.collect_events(["object:state-changed:focused"], lambda: keys.press("Tab"), seconds=4.0)
    check((lst.name, pyatspi.ROLE_LIST) in shared.focused_names(focus),
          "Tab from the category choice focuses the watch list (%s)" % shared.focused_names(focus))
    check(shared.wait_for(lambda: focused(lst), 5), "the watch list has the focus")
    check(shared.wait_for(lambda: selected_index(lst) >= 0, 5), "the watch list has a selected row")

    # Down and Up move the selection; each move's event carries the row's text.
    start = selected_index(lst)
    count = safe(lambda: lst.childCount, 0)
    if start < count - 1:
        selection_move(keys, lst, "Down", start + 1)
        selection_move(keys, lst, "Up", start)
    else:
        selection_move(keys, lst, "Up", start - 1)
        selection_move(keys, lst, "Down", start)

    check_quote_refresh(keys, lst)

    check_context_menu(app, frame, keys, lst)
    close_program(proc, frame, keys)
    return 0


def close_program(proc, frame, keys):
    """The menu's 关闭软件, chosen by its access key, ends the program by itself with status 0."""
    if not shared.choose_from_main_menu(frame, keys, "关闭软件"):
        return
    try:
        status = proc.wait(timeout=SLOW)
    except subprocess.TimeoutExpired:
        status = None
    check(status == 0, "the program ends by itself with status 0 after 关闭软件 (%s)" % status)


def main():
    program, standin = sys.argv[1], sys.argv[2]
    shared.run_program_against_standin(program, standin, run_checks)
    return 1 if shared.failures else 0


if __name__ == "__main__":
    sys.exit(main())
