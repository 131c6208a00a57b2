"""Starts the stand-in service and the real program against it, opens the login dialog from the
account centre through the accessibility bus, reads the names and roles of its controls, logs in
with the demo account by filling the fields through the bus, and reads the result. Expects a
display, a private session bus and a scratch HOME (run_atspi_test.sh provides them).

    login_atspi_check.py PROGRAM STANDIN
"""
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../gui_support"))
import atspi_support as common  # noqa: E402

check = common.check


def window_named(app, name):
    # The application object is looked up again: its list of windows changes as dialogs open.
    app = common.find_app(app.get_process_id()) or app
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.name == name:
            return w
    return None


def focusable(window):
    return [o for o in common.walk(window) if o.getState().contains(pyatspi.STATE_FOCUSABLE)
            and o.getState().contains(pyatspi.STATE_SHOWING)]


def starts(name, prefix):
    return name is not None and name.startswith(prefix)


def main():
    program, standin = sys.argv[1], sys.argv[2]
    home = os.environ["HOME"]
    with open(os.path.join(home, ".asoundrc"), "w", encoding="ascii") as f:
        f.write("pcm.!default { type null }\n")
    service, variables = common.start_standin(standin, home)
    proc = subprocess.Popen([program], env=common.program_environment(home, variables))
    try:
        run_checks(proc, home)
        check_expire_handler(variables)
    finally:
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
        service.terminate()
        service.wait(timeout=10)
    return 1 if common.failures else 0


def check_expire_handler(variables):
    """The stand-in expires the demo account's logins on request (the program logged in above)."""
    import json
    import ssl
    import urllib.request
    context = ssl.create_default_context(cafile=variables.get("KELVANE_CA_FILE"))
    request = urllib.request.Request(variables["KELVANE_API"] + "/standin/expire-login?phone=13800138000",
                                     data=b"", method="POST")
    with urllib.request.urlopen(request, context=context, timeout=10) as reply:
        answer = json.loads(reply.read().decode("utf-8"))
    check(answer.get("data", {}).get("expired", 0) >= 1, "the stand-in expires the demo account's login (%s)" % answer)


def run_checks(proc, home):
    app = common.wait_for_app(proc)
    check(app is not None, "the program is on the accessibility bus")
    if app is None:
        return
    frame = window_named(app, "凯澜行情")
    check(frame is not None and common.wait_for(lambda: frame.getState().contains(pyatspi.STATE_SHOWING), 10),
          "the main window is shown")

    # The menu's account centre item opens the account centre: Alt+A opens the menu "菜单(A)", and A
    # takes its item "会员中心(A)". Keys go where the pointer is when no window manager
    # runs: keep it over the main window.
    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + 200, pyatspi.MOUSE_ABS)
    keys = common.Keys()
    time.sleep(0.5)
    common.choose_from_main_menu(frame, keys, "会员中心")
    check(common.wait_for(lambda: window_named(app, "会员中心") is not None, 10), "the account centre opens")
    centre = window_named(app, "会员中心")
    if centre is None:
        desktop = pyatspi.Registry.getDesktop(0)
        for a in desktop:
            print("app", a.name if a else None, a.get_process_id() if a else None,
                  [(a.getChildAtIndex(i).name, a.getChildAtIndex(i).getRoleName()) for i in range(a.childCount)] if a else None, flush=True)
        return
    stops = focusable(centre)
    check(all(o.name for o in stops), "every focus stop of the account centre has a name (%s)"
          % [(o.name, o.getRoleName()) for o in stops])
    summary = [o for o in stops if o.name == "会员状态"]
    check(len(summary) == 1, "the summary field is named 会员状态")
    buttons = [o for o in stops if o.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    check([o.name.split("(")[0] for o in buttons] == ["登录", "注册", "找回密码", "修改密码", "修改资料", "关闭"],
          "the account centre's buttons in Tab order (%s)" % [o.name for o in buttons])

    # "登录" leaves the account centre and opens the login dialog.
    login_buttons = [o for o in buttons if starts(o.name, "登录")]
    if not login_buttons:
        return
    login_buttons[0].queryAction().doAction(0)
    check(common.wait_for(lambda: window_named(app, "会员中心登录") is not None, 10), "the login dialog opens")
    check(common.wait_for(lambda: window_named(app, "会员中心") is None, 5), "the account centre has closed")
    dialog = window_named(app, "会员中心登录")
    if dialog is None:
        return
    time.sleep(0.5)
    stops = focusable(dialog)
    described = [(o.name, o.getRole()) for o in stops]
    check(all(o.name for o in stops), "every focus stop of the login dialog has a name")
    phone = [o for o in stops if o.name == "手机号" and o.getRole() == pyatspi.ROLE_TEXT]
    password = [o for o in stops if o.name == "密码" and o.getRole() == pyatspi.ROLE_PASSWORD_TEXT]
    check(len(phone) == 1, "the phone field is a text named 手机号")
    check(len(password) == 1, "the password field is a password text named 密码")
    check(len([o for o in stops if starts(o.name, "记住密码") and o.getRole() == pyatspi.ROLE_CHECK_BOX]) == 1,
          "the check box 记住密码")
    check(len([o for o in stops if starts(o.name, "下次自动登录") and o.getRole() == pyatspi.ROLE_CHECK_BOX]) == 1,
          "the check box 下次自动登录")
    ok = [o for o in stops if starts(o.name, "登录") and o.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    check(len(ok) == 1 and len([o for o in stops if starts(o.name, "取消")]) == 1, "the buttons 登录 and 取消")
    check(bool(phone) and common.wait_for(lambda: phone[0].getState().contains(pyatspi.STATE_FOCUSED), 5),
          "the phone field has the focus")
    if not (phone and password and ok):
        return

    # Log in with the demo account: the box confirms it, the status line says so.
    phone[0].queryEditableText().setTextContents("13800138000")
    password[0].queryEditableText().setTextContents("demo1234")
    ok[0].queryAction().doAction(0)

    def box():
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and any(o.name == "恭喜登录成功" for o in common.walk(w)):
                return w
        return None

    check(common.wait_for(lambda: box() is not None, 15), "the box 恭喜登录成功 appears")
    found = box()
    if found is not None:
        confirm = [o for o in common.walk(found) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        if confirm:
            confirm[0].queryAction().doAction(0)
    status = [o for o in common.walk(frame) if o.name == "状态栏" and o.getRole() == pyatspi.ROLE_PANEL]
    label = status[0].getChildAtIndex(0) if status and status[0].childCount else None
    # "登录成功" is followed at once by the watchlist load of the new login.
    check(label is not None and common.wait_for(lambda: label.name in ("登录成功", "加载自选分类..."), 10),
          "the status line reads 登录成功 or the watchlist load after it (%s)" % (label.name if label else None))
    prefs = os.path.join(home, "Documents/RadAzIruzor/apps/varnel/login_prefs.ini")
    with open(prefs, encoding="utf-8") as f:
        text = f.read()
    check("demo1234" not in text, "the login file holds no password in clear")


if __name__ == "__main__":
    sys.exit(main())
