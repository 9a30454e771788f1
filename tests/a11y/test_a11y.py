#!/usr/bin/python3
# The game as a screen reader and a keyboard-only player meet it: the real program under Xvfb,
# on a D-Bus session bus and an accessibility bus of the test's own (the script runs itself
# again under dbus-run-session, in a runtime folder of its own, and the session bus starts the
# accessibility bus and its registry when first asked), read through AT-SPI as a screen reader
# reads it. It needs nothing of the machine's own desktop session.
#   test_a11y.py PROGRAM GAME_FOLDER [CASE...]
# Cases: bridge (the opening's lines, the speed popup, battle 0 won through AT-SPI alone) and
# keyboard (all six battles won and the ending reached with xdotool's keys alone, told where
# it stands by what a screen reader hears).
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

EVENTS = ("object:announcement", "object:state-changed:showing", "object:property-change:accessible-value",
          "object:value-changed", "object:state-changed:focused", "focus:")
# Every wait has its limit; a loaded machine gets them whole.
TIMEOUT = 60.0


class Failed(Exception):
    pass


def scene_lines(folder, name):
    """The lines a scene shows, as its file holds them: up to the end marker, the blank ones
    left out (a screen reader is told no blank line); a battle scene's first line is not shown."""
    with open(os.path.join(folder, "txt", name + ".txt"), "rb") as f:
        raw = f.read().decode("cp932")
    lines = raw.replace("\r\n", "\r").split("\r")
    if name.isdigit():
        lines = lines[1:]
    shown = []
    for line in lines:
        if "*** end" in line:
            break
        if line.strip():
            shown.append(line.strip())
    return shown


def correct_action(folder, stage):
    with open(os.path.join(folder, "txt", "%d.txt" % stage), "rb") as f:
        first = f.read().decode("cp932").replace("\r\n", "\r").split("\r")[0].strip()
    return int(first or 0)


class Session:
    """Xvfb, the game on it, and what AT-SPI tells of the game."""

    def __init__(self, program, folder, window_manager=False):
        self.folder = folder
        self.dir = tempfile.mkdtemp(prefix="olvenna-a11y-")
        self.heard = []  # the notifications spoken, in order
        self.values = []  # (gauge name, value) as the gauges told their changes
        self.focused = []  # the objects that took the focus, in order
        self.context = GLib.MainContext.default()
        # The main loop wakes at least this often, so that a wait checks its limit.
        GLib.timeout_add(20, lambda: True)
        for kind in EVENTS:
            pyatspi.Registry.registerEventListener(self.on_event, kind)
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-noreset", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.dir, "xvfb.log"), "w"))
        os.close(write)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            c = os.read(read, 1)
            if not c or c == b"\n":
                break
            number += c
        os.close(read)
        if not number:
            raise Failed("Xvfb did not start")
        self.display = ":" + number.decode()
        # A player's keys go to the window a window manager made active.
        self.wm = None
        self.game = None
        if window_manager:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=self.display),
                                       stdout=subprocess.DEVNULL,
                                       stderr=open(os.path.join(self.dir, "openbox.log"), "w"))
            # The game starts once the manager has taken the screen, so that its window is managed
            # and activated from the start.
            self.wait_for(lambda: "window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=dict(os.environ, DISPLAY=self.display),
                capture_output=True, text=True, timeout=10).stdout, "openbox to take the screen")
        env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", SDL_AUDIODRIVER="dummy", LANG="C.UTF-8", LC_ALL="",
                   LANGUAGE="", QT_FONT_DPI="96", XDG_CONFIG_HOME=os.path.join(self.dir, "config"))
        env.pop("WAYLAND_DISPLAY", None)
        self.env = env
        self.game = subprocess.Popen([program, folder], env=env, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.dir, "game.log"), "w"))
        self.app = self.wait_for(self.find_app, "the game on the accessibility bus")
        self.window = self.wait_for(lambda: self.find(self.app, lambda o: o.name == "Olvenna"), "the game's window")

    def close(self, keep_logs=False):
        for process in (self.game, self.wm, self.xvfb):
            if process is not None and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        for kind in EVENTS:
            pyatspi.Registry.deregisterEventListener(self.on_event, kind)
        if keep_logs:
            print("the logs are in %s" % self.dir)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)

    def log(self):
        with open(os.path.join(self.dir, "game.log"), errors="replace") as f:
            return f.read()

    # ---- events
    def on_event(self, event):
        try:
            source = event.source
            if event.type.startswith("object:announcement"):
                # Qt 6.8 and later: the message is the event's own.
                self.heard.append(str(event.any_data))
            elif event.type.startswith("focus") or event.type.startswith("object:state-changed:focused"):
                if event.type.startswith("focus") or event.detail1:
                    self.focused.append(source)
            elif event.type.startswith("object:state-changed:showing"):
                if event.detail1 and source.getRole() == pyatspi.ROLE_NOTIFICATION:
                    self.heard.append(source.name)
            else:
                value = source.queryValue().currentValue
                if not self.values or self.values[-1] != (source.name, value):
                    self.values.append((source.name, int(value)))
        except Exception as error:  # an object gone by the time it is read
            print("event not read: %s" % error, file=sys.stderr)

    def wait_for(self, condition, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            self.drain()
            result = condition()
            if result:
                return result
            if self.game is not None and self.game.poll() is not None:
                raise Failed("the game ended (%s) while waiting for %s: %s" % (self.game.returncode, what, self.log()))
            if time.monotonic() > deadline:
                raise Failed("no %s within %d s; heard so far: %r" % (what, timeout, self.heard))
            self.context.iteration(True)

    def drain(self):
        """Takes in every event that has come."""
        while self.context.pending():
            self.context.iteration(False)

    def hear(self, message, since=0):
        """Waits until `message` has been spoken (after the first `since` messages); its index."""
        def found():
            for i in range(since, len(self.heard)):
                if self.heard[i] == message:
                    return i + 1
            return 0
        return self.wait_for(found, "announcement %r" % message) - 1

    # ---- the tree
    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "olvenna":
                return app
        return None

    def find(self, root, predicate, shown_only=False):
        found = self.find_all(root, predicate, shown_only)
        return found[0] if found else None

    def find_all(self, root, predicate, shown_only=False):
        found = []

        def walk(node, depth):
            if node is None or depth > 12:
                return
            try:
                if predicate(node) and (not shown_only or node.getState().contains(pyatspi.STATE_SHOWING)):
                    found.append(node)
                for i in range(node.childCount):
                    walk(node.getChildAtIndex(i), depth + 1)
            except Exception:
                pass
        walk(root, 0)
        return found

    def button(self, caption):
        return self.find(self.window, lambda o: o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == caption, True)

    def press(self, caption):
        button = self.wait_for(lambda: self.button(caption), "button %s shown" % caption)
        action = button.queryAction()
        for i in range(action.nActions):
            if action.getName(i) in ("Press", "press", "click"):
                action.doAction(i)
                return
        action.doAction(0)

    def menu_entry(self, caption):
        for source in reversed(self.focused):
            try:
                if source.name == caption and source.getRole() != pyatspi.ROLE_PUSH_BUTTON:
                    return source
            except Exception:
                pass
        return None

    def rows(self):
        # The rows stand shown, empty or not; the notes over the picture only while they tell.
        return [o.name for o in self.find_all(self.window, lambda o: o.getRole() == pyatspi.ROLE_LABEL, True)]

    def gauges(self):
        return {o.name: int(o.queryValue().currentValue)
                for o in self.find_all(self.window, lambda o: o.getRole() == pyatspi.ROLE_PROGRESS_BAR, True)}

    def activate(self):
        """The game's window made active by the window manager, as a player's click would."""
        def activated():
            # Each try short, and tried again: a window manager that is still taking the screen
            # holds the server a while.
            try:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Olvenna$"],
                                       env=self.env, capture_output=True, text=True, timeout=10)
                windows = found.stdout.split()
                return bool(windows) and subprocess.run(
                    ["xdotool", "windowactivate", "--sync", windows[0]], env=self.env, capture_output=True,
                    timeout=10).returncode == 0
            except subprocess.TimeoutExpired:
                return False
        self.wait_for(activated, "the window manager to activate the window")

    def keys(self, *names):
        subprocess.run(["xdotool", "key", "--delay", "30"] + list(names), env=self.env, check=True, timeout=TIMEOUT)


def check(condition, message):
    if not condition:
        raise Failed(message)


def case_bridge(session):
    """What a screen reader is given, and a battle won through it alone."""
    folder = session.folder
    opening = scene_lines(folder, "opn")
    # The speed popup: its entries reachable, the speed in force marked; 速 brings the rest fast.
    session.press("設定")
    normal = session.wait_for(lambda: session.menu_entry("普"), "the speed popup's entry 普 focused")
    check(normal.getState().contains(pyatspi.STATE_CHECKED), "the popup does not mark 普, the speed in force")
    menu = normal.parent
    entries = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
    check([e.name for e in entries] == ["オフ", "速", "普", "遅", "超遅"],
          "the popup's entries: %r" % [e.name for e in entries])
    check([e.getState().contains(pyatspi.STATE_CHECKED) for e in entries] == [False, False, True, False, False],
          "the popup marks other entries than 普")
    entries[1].queryAction().doAction(0)
    # Every line of the opening told in order as it rises, and nothing else.
    session.hear(opening[-1])
    check(session.heard[:len(opening)] == opening,
          "the opening's lines as told:\n%r\nnot\n%r" % (session.heard, opening))
    # Each row tells what it shows: the last lines at the bottom, the shadows not there.
    rows = session.wait_for(lambda: (lambda r: r if r and r[-1] == opening[-1] else None)(session.rows()),
                            "the rows showing the opening's last line")
    check(len(rows) == 11, "%d text rows offered, not 11 (the shadows left out): %r" % (len(rows), rows))
    shown = [r for r in rows if r]
    check(shown == opening[-len(shown):], "the rows show %r" % rows)
    # The wait and the battle, told; the battle scene's lines; the round.
    start = len(session.heard)
    session.press("押")
    session.hear("Waiting for battle 0", start)
    battle = scene_lines(folder, "0")
    session.hear(battle[-1], start)
    told = session.heard[start + 1:]
    check(told[:len(battle)] == battle, "battle 0's scene told as %r" % told)
    start = len(session.heard)
    session.press("押")
    session.hear("Battle 0", start)
    gauges = session.wait_for(lambda: (lambda g: g if len(g) == 2 else None)(session.gauges()), "two gauges")
    check(gauges.get("Opponent's gauge") == 600, "the gauges read %r" % gauges)
    check(0 < gauges.get("Your gauge", 0) <= 600, "the gauges read %r" % gauges)
    # Won by the correct action, pressed through AT-SPI alone, one press at a time.
    action = ["微笑み", "泣き声", "歌い唄"][correct_action(folder, 0)]
    session.values.clear()
    presses = 0
    while "Battle 0 won" not in session.heard[start:]:
        check("Battle 0 lost" not in session.heard[start:], "battle 0 lost: %r" % session.heard[start:])
        check(presses < 100, "battle 0 not won after 100 presses")
        before = session.gauges().get("Opponent's gauge")
        session.press(action)
        presses += 1
        if before is not None and "Battle 0 won" not in session.heard[start:]:
            session.wait_for(lambda: any(name == "Opponent's gauge" and value < before
                                         for name, value in session.values), "the opponent's gauge to fall")
    opponent = [value for name, value in session.values if name == "Opponent's gauge"]
    check(opponent and opponent == sorted(opponent, reverse=True) and opponent[-1] == 0,
          "the opponent's gauge told as %r" % opponent)
    # The victory scene's first line follows.
    session.hear(scene_lines(folder, "0_")[0], start)


def case_keyboard(session):
    """All six battles won and the ending reached with the keys alone."""
    folder = session.folder
    session.activate()
    # 設定 by its key; in the popup the speed in force is chosen, 速 is the entry above it.
    session.keys("s")
    session.wait_for(lambda: session.menu_entry("普"), "the speed popup, at 普")
    session.keys("Up", "Return")
    session.hear(scene_lines(folder, "opn")[0])
    for stage in range(6):
        start = len(session.heard)
        # 押 before the scene's last line: its own key.
        session.keys("n")
        session.hear("Waiting for battle %d" % stage, start)
        session.hear(scene_lines(folder, str(stage))[0], start)
        start = len(session.heard)
        session.keys("n")
        session.hear("Battle %d" % stage, start)
        correct = correct_action(folder, stage)
        # The even battles by the number keys, the odd ones by the arrows and Enter.
        if stage % 2:
            session.keys(*(["Down"] * (correct + 1)))
        presses = 0
        while "Battle %d won" % stage not in session.heard[start:]:
            check("Battle %d lost" % stage not in session.heard[start:],
                  "battle %d lost: %r" % (stage, session.heard[start:]))
            check(presses < 200, "battle %d not won after 200 presses" % stage)
            session.keys(*(["Return" if stage % 2 else str(correct + 1)] * 4))
            presses += 4
            session.drain()
        session.hear(scene_lines(folder, "%d_" % stage)[0], start)
    start = len(session.heard)
    session.keys("n")
    session.hear("Waiting", start)
    ending = scene_lines(folder, "end")
    session.hear(ending[-1], start)
    check(session.heard[start + 1:start + 1 + len(ending)] == ending,
          "the ending told as %r" % session.heard[start:])
    # 押 at the ending returns to the opening.
    session.keys("n")
    session.hear(scene_lines(folder, "opn")[0], start)


CASES = {"bridge": (case_bridge, False), "keyboard": (case_keyboard, True)}


def on_own_buses():
    """Runs this script again on buses of its own; its exit status."""
    runtime = tempfile.mkdtemp(prefix="olvenna-a11y-run-")
    env = dict(os.environ, OLVENNA_A11Y_BUSES="1", XDG_RUNTIME_DIR=runtime)
    for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    try:
        return subprocess.run(["dbus-run-session", "--", sys.executable] + sys.argv, env=env).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    if len(sys.argv) < 3:
        print("usage: test_a11y.py PROGRAM GAME_FOLDER [CASE...]", file=sys.stderr)
        return 2
    if os.environ.get("OLVENNA_A11Y_BUSES") != "1":
        return on_own_buses()
    program, folder = sys.argv[1], sys.argv[2]
    names = sys.argv[3:] or list(CASES)
    failed = 0
    for name in names:
        session = None
        passed = False
        try:
            case, window_manager = CASES[name]
            session = Session(program, folder, window_manager)
            case(session)
            passed = True
            print("PASS   : %s" % name)
        except Failed as failure:
            failed += 1
            print("FAIL!  : %s: %s" % (name, failure))
        finally:
            if session:
                session.close(keep_logs=not passed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
