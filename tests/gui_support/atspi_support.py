"""What the accessibility-bus checks share: pass/fail lines, walking the tree, real key presses,
listening for events, the stand-in service and the program's environment, waiting for the program to
appear on the bus, a list's selection move, and running the program and the stand-in for a check.
The check scripts put this folder on their path and import it.
"""
import os
import subprocess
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


def ancestors(obj):
    names = []
    parent = obj.parent
    while parent is not None and len(names) < 40:
        names.append(parent.name)
        parent = parent.parent
    return names


def start_standin(path, scratch):
    """Starts the stand-in service; returns its process and its KELVANE_* variables."""
    env_file = os.path.join(scratch, "standin.env")
    proc = subprocess.Popen([path, "--env-file", env_file], stdout=subprocess.DEVNULL)
    deadline = time.time() + 15
    while time.time() < deadline and not os.path.exists(env_file):
        if proc.poll() is not None:
            raise SystemExit("the stand-in service did not start")
        time.sleep(0.1)
    if not os.path.exists(env_file):
        proc.kill()
        raise SystemExit("the stand-in service did not report its addresses")
    variables = {}
    with open(env_file, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("export ") and "=" in line:
                key, value = line[len("export "):].split("=", 1)
                variables[key] = value
    return proc, variables


def program_environment(home, service):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("KELVANE_") and k not in ("XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME")}
    env["HOME"] = home
    env["XDG_CONFIG_HOME"] = os.path.join(home, ".config")
    env["TZ"] = "Asia/Shanghai"
    env.pop("NO_AT_BRIDGE", None)
    env.update(service)
    return env


class Keys:
    """Real key presses through the accessibility registry (XTest on the display)."""

    def __init__(self):
        import gi
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk
        self.gdk = Gdk
        self.keymap = Gdk.Keymap.get_default()

    def code(self, name):
        keyval = self.gdk.keyval_from_name(name)
        ok, keys = self.keymap.get_entries_for_keyval(keyval)
        if not ok or not keys:
            raise SystemExit("no key code for %s" % name)
        return keys[0].keycode

    def press(self, name, modifier=None):
        if modifier:
            pyatspi.Registry.generateKeyboardEvent(self.code(modifier), None, pyatspi.KEY_PRESS)
        key = self.code(name)
        pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_PRESS)
        pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_RELEASE)
        if modifier:
            pyatspi.Registry.generateKeyboardEvent(self.code(modifier), None, pyatspi.KEY_RELEASE)


def collect_events(kinds, action, seconds=5.0):
    """Runs action while listening for the given event kinds; returns (type, source name, source
    role, detail1, text carried by the event) for each event seen."""
    seen = []

    def listener(event):
        text = None
        try:
            if isinstance(event.any_data, str):
                text = event.any_data
            elif event.any_data is not None and hasattr(event.any_data, "name"):
                text = event.any_data.name
        except Exception:
            pass
        source = event.source
        seen.append((event.type, source.name if source else None, source.getRole() if source else None,
                     event.detail1, text))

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


def focused_names(events):
    return [(e[1], e[2]) for e in events if e[0].startswith("object:state-changed:focused") and e[3] == 1]


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def wait_for(condition, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def selected_name(lst):
    """The name of the list's one selected row, or None."""
    selection = lst.querySelection()
    return selection.getSelectedChild(0).name if selection.nSelectedChildren == 1 else None


def move_selection_to(keys, lst, name, limit=15):
    """Presses Down until the list's selected row is the one with that name. A list that was just
    refilled first gets time to select its row, and each press waits for the selection to move: read
    too early on a loaded machine, the selection is the one before the program acted, and the presses
    overshoot."""
    if wait_for(lambda: selected_name(lst) == name, 2):
        return True
    for _ in range(limit):
        before = selected_name(lst)
        keys.press("Down")
        wait_for(lambda: selected_name(lst) != before, 3)
        if selected_name(lst) == name:
            return True
    return False


def safe(read, default=None):
    """A read of an object that may go away meanwhile (rows are rebuilt on every quote pass)."""
    try:
        return read()
    except (GLib.GError, AttributeError):
        return default


def showing(obj):
    return safe(lambda: obj.getState().contains(pyatspi.STATE_SHOWING), False)


def choose_from_main_menu(frame, keys, label, seconds=30):
    """Opens the menu 菜单 with Alt+A and chooses the item whose label starts with label by its access
    key, once the menu is shown: a letter pressed before it shows goes to the window under it. False
    when the item or its access key is missing."""
    items = [o for o in walk(frame) if o.getRole() == pyatspi.ROLE_MENU_ITEM and (o.name or "").startswith(label)]
    check(len(items) == 1, "the menu 菜单 has the item %s" % label)
    if not items:
        return False
    name = items[0].name
    letter = name[name.index("(") + 1] if "(" in name and not name.endswith("()") else None
    check(letter is not None, "%s has an access key (%r)" % (label, name))
    if letter is None:
        return False
    keys.press("a", "Alt_L")
    check(wait_for(lambda: showing(items[0]), seconds), "Alt+A opens the menu 菜单")
    time.sleep(0.3)
    keys.press(letter.lower())
    return True


def check_row_selection(keys, lst):
    """Moves the selection of a list that has rows with the Down key; the event that reaches the bus
    carries the new row's text."""
    lst.queryComponent().grabFocus()
    time.sleep(0.3)
    selection = lst.querySelection()
    before = selection.getSelectedChild(0).getIndexInParent() if selection.nSelectedChildren else -1
    # Down from no selection or any row but the last; Up from the last row of a longer list.
    if before < lst.childCount - 1:
        key, target = "Down", before + 1
    elif before > 0:
        key, target = "Up", before - 1
    else:
        print("note: %s has one row, already selected; the selection cannot move" % lst.name, flush=True)
        return
    expected = lst.getChildAtIndex(target).name
    events = collect_events(["object:active-descendant-changed", "object:selection-changed"],
                            lambda: keys.press(key))
    check(any(e[0].startswith("object:active-descendant-changed") and e[4] == expected for e in events),
          "moving the selection of %s raises an event carrying the row's text %r (%s)" % (lst.name, expected, events))
    check(selection.nSelectedChildren == 1 and selection.getSelectedChild(0).name == expected,
          "the selection of %s names the new row" % lst.name)


def wait_for_app(proc, seconds=60):
    """The program's application object on the bus, or None when it does not appear in time (a
    sanitized program on a loaded machine takes many times its usual start-up)."""
    app = None
    deadline = time.time() + seconds
    while app is None and time.time() < deadline and proc.poll() is None:
        app = find_app(proc.pid)
        if app is None:
            time.sleep(0.3)
    return app


def window_named(app, name):
    """The shown top-level window of the application with that name, or None. The application object
    is looked up again: its list of windows changes as dialogs open and close."""
    try:
        app = find_app(app.get_process_id()) or app
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            # A window that is going away reads as None, or is no longer there when asked for its name.
            try:
                if w is not None and w.name == name:
                    return w
            except GLib.GError:
                continue
    except GLib.GError:
        pass
    return None


def silence_sound(home):
    """A null sound device keeps the program's cues from complaining about a missing sound card."""
    with open(os.path.join(home, ".asoundrc"), "w", encoding="ascii") as f:
        f.write("pcm.!default { type null }\n")


def stop_process(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=10)


def run_program_against_standin(program, standin, run_checks, args=()):
    """Starts the stand-in service and the program against it in the scratch HOME, runs
    run_checks(proc), and ends both whatever happens. Returns what run_checks returns."""
    home = os.environ["HOME"]
    silence_sound(home)
    service, variables = start_standin(standin, home)
    proc = subprocess.Popen([program, *args], env=program_environment(home, variables))
    try:
        return run_checks(proc)
    finally:
        stop_process(proc)
        service.terminate()
        service.wait(timeout=10)
