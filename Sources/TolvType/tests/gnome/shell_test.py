#!/usr/bin/python3
# TolvType on a real GNOME Shell on Wayland, as a user installs and uses it
# (session.py runs the shell headless, one log-in after another on the same
# user's folders):
# 1. installed from the bundle as the install script does, in a running
#    session, it writes nothing among the system's IBus components and adds
#    its source after the user's own; the guide's `ibus restart` leaves the
#    engine known, listed under Chinese with its icon and with Preferences
#    that open TolvType's settings, and once the user selects it, nihao
#    Space types 你好 and the top bar names the language; the settings
#    window tells the desktop its desktop file on Wayland and on X11;
# 2. at the next log-in, on a Wayland session without X (the IBus cache
#    kept), the source is still the one chosen and the service starts and
#    types 中国; chosen with Super+Space it is ready within GNOME's 4 s, the
#    keys typed as it is selected are not lost, and traditional Mongolian
#    shows its composition in the entry and its candidates in the shell's
#    popup;
# 3. at the next log-in the source is still selected, every language types
#    whole words with the space or mark after them, which reach the entry
#    together (an opening mark stands alone, in GTK 4 and GTK 3 entries),
#    the top bar names each language as it is typed, the shell's
#    popup lists 你好 first with page arrows that are right on pages 1-3, a
#    click on ">" turns the page and a click on a row commits that row, and a
#    character chosen from the second page of yi, ji or shi comes first when
#    typed again in a new field, a word typed inside an entry's text (GTK 4
#    and GTK 3) follows the character before the caret; each language's own
#    source is listed under
#    its language, named in the language itself, and once chosen types that
#    language, and the top bar follows TolvType's own switch to English and
#    back;
# 4. where IBus does not know the engine (its cache rebuilt without it),
#    "--doctor" says so and what to do;
# and at every log-out the service ends by itself, leaving no crash report.
#   shell_test.py BUNDLE
import contextlib
import glob
import hashlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

try:
    import gi  # noqa: F401
except ImportError:
    print("SKIPPED: Python's GObject bindings are not installed (scripts/setup installs python3-gi)")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session  # noqa: E402

ENGINE = "cn.sarvelun.inputmethod.TolvType"
ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "entry.py")
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "source.py")

# What a user types on TolvType's layouts and the entry then holds: the
# composition and the space or mark after it come as one key's writes.
TYPED_WORDS = (
    ("mn_cyrl", "vgay ", "сайн "),
    ("mn_cyrl", "vgay dgayg ee ", "сайн байна уу "),
    ("kk_arab", "sflgm ", "سالەم "),
    ("ug", "sflfm ", "سالام "),
    ("bo", "fcmrjxis ", "བཀྲ་ཤིས "),
    ("zh", "nihao,", "你好，"),
    ("zh", "nihao?", "你好？"),
    # The shell hands on the arrow that would move the caret between a
    # pair's marks apart from the text, so late that it could land inside
    # the next word: the opening mark stands alone.
    ("zh", "(nihao ", "（你好"),
)
# The top bar's symbol of each input language.
LANGUAGE_SYMBOLS = {"mn_cyrl": "MN", "kk_arab": "KK", "ug": "UG", "bo": "BO", "zh": "中"}
# Each language's own source: the language IBus lists it under and its name
# in the language itself.
LANGUAGE_SOURCES = {"zh": ("zh_CN", "中文"), "mvf": ("mn", "ᠮᠣᠩᠭᠣᠯ"), "mn_cyrl": ("mn", "Монгол"),
                    "bo": ("bo", "བོད་ཡིག"), "ug": ("ug", "ئۇيغۇرچە"), "kk_arab": ("kk", "قازاقشا"),
                    "latin": ("en", "ABC")}
# What the sources chosen in the test type (the keys on the language's layout).
CHOSEN_SOURCES = (("mn_cyrl", "vgay ", "сайн "), ("ug", "sflfm ", "سالام "))
SOURCES = ("org.gnome.desktop.input-sources", "sources")
# Below the test's time-out, so that the log-ins are ended before it.
TIME_LIMIT_SECONDS = 420

failures = 0


def check(what, condition, detail=""):
    global failures
    if condition:
        print("ok:", what)
    else:
        print("FAIL:", what)
        for line in str(detail).splitlines():
            print("  " + line)
        failures += 1
    return condition


def output(finished):
    return finished.stdout.decode(errors="replace")


def install_bundle(user, bundle):
    """The install script's copy: the bundle in the user's input-methods
    folder; returns the program."""
    folder = os.path.join(user.data, "TolvType", "InputMethods")
    os.makedirs(folder)
    target = os.path.join(folder, "TolvType.app")
    if subprocess.run(["cp", "-al", bundle, target], stderr=subprocess.DEVNULL).returncode != 0:
        shutil.rmtree(target, ignore_errors=True)
        subprocess.run(["cp", "-a", bundle, target], check=True)
    settings = os.path.join(user.config, "TolvType")
    os.makedirs(settings, exist_ok=True)
    with open(os.path.join(settings, ENGINE + ".ini"), "w") as file:
        file.write('[General]\ninput.language="zh"\n')
    return os.path.join(target, "Contents", "MacOS", "TolvType")


def snapshot(folder):
    """The files of a folder with their contents' digests."""
    files = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as file:
            files[name] = hashlib.sha256(file.read()).hexdigest()
    return files


def crash_reports(user, kinds=("signal", "crash")):
    queue = os.path.join(user.data, "TolvType", "logs", "crash_queue")
    return sorted(os.path.basename(path) for kind in kinds
                  for path in glob.glob(os.path.join(queue, kind + "-*.json")))


def use_language(user, code):
    """The input language the next field starts in, as the settings window
    writes it."""
    with open(os.path.join(user.config, "TolvType", ENGINE + ".ini"), "w") as file:
        file.write('[General]\ninput.language="%s"\n' % code)


def source_as_shown(login, engine=ENGINE):
    finished = login.run(["/usr/bin/python3", SOURCE, engine], timeout=30)
    try:
        return json.loads(output(finished).strip().splitlines()[-1])
    except (ValueError, IndexError):
        raise RuntimeError("source.py failed: " + output(finished))


def engine_listed(login):
    return ENGINE in output(login.run(["ibus", "list-engine"]))


def global_engine(login):
    return output(login.run(["ibus", "engine"])).strip()


def await_engine_selected(login, engine=ENGINE):
    return session.await_quietly(lambda: global_engine(login) == engine, 15)


def sources_value(*engines, layout=True):
    """GNOME's input sources: the keyboard layout first, then the engines."""
    return "[" + ", ".join((["('xkb', 'us')"] if layout else []) + ["('ibus', '%s')" % e for e in engines]) + "]"


def await_typed(login, expected, *steps):
    """Types into a new entry again and again until it shows what is
    expected: a service the daemon has just started may still be loading
    its language."""
    shown = ""
    for attempt in range(8):
        if attempt > 0:
            login.open_entry(ENTRY)
        login.type(*steps)
        if login.await_entry_text(expected, 5):
            return check("%s types %s" % (" ".join(steps), expected), True)
        shown = login.entry_text()
        login.type("Escape")
    return check("%s types %s" % (" ".join(steps), expected), False, "the entry shows %r" % shown)


def typed(login, expected, *steps):
    login.type(*steps)
    return check("%s types %s" % (" ".join(steps), expected), login.await_entry_text(expected),
                 "the entry shows %r" % login.entry_text())


def words(popup):
    """The texts of the popup's rows; none while it is hidden."""
    return [text for _, text, _ in popup["rows"]] if popup is not None else None


def await_settled_popup(login, seconds=10):
    """The popup once it shows the same rows at two reads in a row (rows the
    engine finds later, emoji among them, follow the first page shown)."""
    deadline = time.monotonic() + seconds
    before = None
    while True:
        shown = login.popup()
        if (shown is not None and before is not None and words(shown) == words(before)) or \
                time.monotonic() > deadline:
            return shown
        before = shown
        time.sleep(0.3)


def services_of(login, program):
    program = os.path.realpath(program)
    found = []
    for pid in login.session_processes():
        try:
            if os.path.realpath("/proc/%d/exe" % pid) == program:
                found.append(pid)
        except OSError:
            pass
    return found


def log_out(login, user, program):
    """Logs out and checks that the service ended by itself, cleanly."""
    services, ended = [], False
    try:
        check("no window of TolvType's took the keyboard from the entry", login.keyboard_losses() == 0,
              "the entry lost it %d times" % login.keyboard_losses())
        services = services_of(login, program)
        before = crash_reports(user)
        login.log_out()
        ended = session.await_quietly(lambda: not any(os.path.exists("/proc/%d" % pid) for pid in services), 10)
    finally:
        login.end()
    check("at log-out the service ends with its display", ended, "still running: %s" % services)
    check("and leaves no crash report", crash_reports(user) == before, crash_reports(user))


@contextlib.contextmanager
def logged_in(user, program, **options):
    """A log-in for the block, logged out after it (see log_out)."""
    login = session.Login(user, **options)
    try:
        login.start()
    except BaseException:
        login.end()
        raise
    try:
        yield login
    finally:
        log_out(login, user, program)


def first_log_in(user, program):
    with logged_in(user, program) as login:
        login.gsettings("set", *SOURCES, "[('xkb', 'us')]")
        system_components = snapshot(user.system_components)
        installed = login.run([program, "--install"])
        # The daemon of the running session lists only what it read at its
        # start: the install says what the user does next.
        check("the install asks for IBus to restart",
              installed.returncode == 1 and "△ TolvType 已登记并启用；运行中的 IBus 重启后才列出它：请运行 ibus restart，"
              "或注销后重新登录。" in output(installed).splitlines(), output(installed))
        check("and has the service ready", "✓ TolvType 输入服务已就绪" in output(installed), output(installed))
        check("the install writes nothing among the system's IBus components",
              snapshot(user.system_components) == system_components,
              sorted(set(snapshot(user.system_components)) ^ set(system_components)))
        check("GNOME's input sources hold TolvType after the user's own",
              login.gsettings("get", *SOURCES) == sources_value(ENGINE),
              login.gsettings("get", *SOURCES))
        # What the installer's guide tells the user: the restarted daemon
        # knows the engine without the service having run since.
        login.run(["ibus", "restart"])
        check("after `ibus restart` IBus knows the engine", session.await_quietly(lambda: engine_listed(login), 15))
        login.open_entry(ENTRY)
        login.switch_input_source()
        check("the shell selects TolvType", await_engine_selected(login), global_engine(login))
        login.forget_keyboard_losses()  # the shell's switcher had it
        await_typed(login, "你好", "nihao", "space")
        shown = source_as_shown(login)
        engine = shown["engine"] or {}
        check("IBus describes the engine among the other sources, naming all seven languages",
              engine.get("language") == "other" and all(
                  name in engine.get("description", "") for name in
                  ("传统蒙古文", "西里尔蒙古文", "藏文", "维吾尔文", "哈萨克文", "中文", "拉丁字母")), shown)
        check("the shell names the source Other (TolvType)", "Other (TolvType)" in shown["names"], shown)
        check("ibus-setup's Preferences open TolvType's settings",
              engine.get("setup") == program + " --settings", shown)
        check("GNOME Settings' Preferences open TolvType's settings",
              shown["preferences"] == program + " --settings", shown)
        check("the engine's icon is the application's", os.path.isfile(engine.get("icon", "")), shown)
        check("the top bar names the language", "中" in shown["indicator"], shown)
        settings_window_known(login, program)


def settings_window_known(login, program):
    """The settings window tells the desktop what it is: on Wayland its
    application id, the name of TolvType's desktop file; on X11 (Xwayland)
    the class that desktop file names; there its icon too. The shell shows
    the desktop file's name and icon for a window so known."""
    login.close_entry()  # which the settings window would take the keyboard from
    log = os.path.join(login.root, "settings.log")
    env = dict(login.env, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
    settings = subprocess.Popen([program, "--settings"], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=open(log, "wb"))
    told = 'set_app_id("%s")' % ENGINE

    def told_wayland():
        with open(log, errors="replace") as lines:
            return any("xdg_toplevel" in line and told in line for line in lines)

    try:
        check("on Wayland the settings window's application id is TolvType's desktop file",
              session.await_quietly(told_wayland, 30), "no %s in %s" % (told, log))
    finally:
        settings.terminate()
        settings.wait()
    settings = subprocess.Popen([program, "--settings"], env=dict(login.env, QT_QPA_PLATFORM="xcb"),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = []

        def shown():
            found = output(login.run(["xdotool", "search", "--onlyvisible", "--class", "^TolvType$"])).split()
            window[:] = found[:1]
            return bool(found)

        session.await_quietly(shown, 30)
        properties = output(login.run(["xprop", "-id", window[0], "WM_CLASS", "_NET_WM_ICON"])) if window else ""
        check("on X11 the settings window has TolvType's class and icon",
              'WM_CLASS(STRING) = "TolvType", "TolvType"' in properties and
              "_NET_WM_ICON(CARDINAL) = " in properties, properties[:300] or "no window of the class")
    finally:
        settings.terminate()
        settings.wait()


def second_log_in(user, program):
    with logged_in(user, program) as login:
        # The shell starts its daemon as the log-in goes on.
        check("at the next log-in IBus knows the engine", session.await_quietly(lambda: engine_listed(login), 15))
        login.open_entry(ENTRY)
        check("the source chosen before is selected again", await_engine_selected(login), global_engine(login))
        await_typed(login, "你好", "nihao", "space")
        named = set()
        for code, keys, expected in TYPED_WORDS:
            use_language(user, code)
            login.open_entry(ENTRY)
            await_typed(login, expected, keys)
            if code not in named:
                named.add(code)
                check("the top bar names %s %s" % (code, LANGUAGE_SYMBOLS[code]),
                      *await_indicator(login, ENGINE, LANGUAGE_SYMBOLS[code]))
        use_language(user, "zh")
        # GTK 3 types through the shell as GTK 4 does.
        login.open_entry(ENTRY, "gtk3")
        await_typed(login, "你好", "nihao", "space")
        typed(login, "你好（你好", "(nihao", "space")
        login.open_entry(ENTRY)
        await_typed(login, "你好", "nihao", "space")
        login.type("nihao")
        pages = []
        page = await_settled_popup(login)
        check("the popup lists 你好 first", page is not None and words(page)[0] == "你好", page)
        for number in (1, 2, 3):
            if page is None:
                break
            pages.append(page)
            arrows = (page["previous"] or {}).get("sensitive"), (page["next"] or {}).get("sensitive")
            check("page %d: \"<\" %s and \">\" on" % (number, "on" if number > 1 else "off"),
                  arrows == (number > 1, True), page)
            if number < 3:
                login.type("Page_Down")
                page = login.await_popup(lambda shown, shown_before=words(page): words(shown) not in (None, shown_before))
        if len(pages) == 3 and pages[2]["next"]:
            x, y, width, height = pages[2]["next"]["box"]
            login.click(x + width // 2, y + height // 2)
            turned = login.await_popup(lambda shown: words(shown) not in (None, words(pages[2])))
            check("a click on \">\" turns to page 4", words(turned) not in (None, words(pages[2])), turned)
        login.type("Page_Up", "Page_Up", "Page_Up")
        first = login.await_popup(lambda shown: pages and words(shown) == words(pages[0]))
        if check("Page Up goes back to page 1", pages and words(first) == words(pages[0]), first) and \
                len(first["rows"]) > 1:
            _, word, (x, y, width, height) = first["rows"][1]
            login.click(x + width // 2, y + height // 2)
            check("a click on the second row commits it", login.await_entry_text("你好" + word),
                  "the entry shows %r, not %r" % (login.entry_text(), "你好" + word))
            # (The word chosen is learned: nihao would give it first now.)
            typed(login, "你好" + word + "中国", "zhongguo", "space")
        for keys in ("yi", "ji", "shi"):
            pick_from_second_page(login, keys)
        typed_inside_text(login)
        language_sources(login)


def await_indicator(login, engine, symbol):
    """Whether the top bar's input-source labels come to name `symbol`
    within five seconds, and what they named last."""
    named = []

    def names():
        named[:] = source_as_shown(login, engine)["indicator"]
        return symbol in named

    return session.await_quietly(names, 5), named


def await_listed(login, engine_name, language, name):
    """Whether IBus comes to list the engine under `language`, named
    TolvType and `name`, and the shell to name its source so, within five
    seconds (the shell names new sources once it has read the list again);
    and what they showed last."""
    shown = {}

    def listed():
        shown.update(source_as_shown(login, engine_name))
        engine = shown["engine"] or {}
        return engine.get("language") == language and engine.get("longname") == "TolvType " + name and \
            "%s (TolvType %s)" % (engine.get("language_name"), name) in shown["names"]

    return session.await_quietly(listed, 5), shown


def language_sources(login):
    """Each language's own source, as its typists find and choose it."""
    own = {code: ENGINE + "." + code for code in LANGUAGE_SOURCES}
    login.gsettings("set", *SOURCES, sources_value(ENGINE, *own.values()))
    for code, (language, name) in LANGUAGE_SOURCES.items():
        listed, shown = await_listed(login, own[code], language, name)
        check("the source of %s is listed under %s as TolvType %s" % (code, language, name), listed, shown)
    for code, keys, expected in CHOSEN_SOURCES:
        # Chosen with Super+Space from TolvType's own source, which the shell
        # keeps selected as the list changes.
        login.gsettings("set", *SOURCES, sources_value(ENGINE, own[code], layout=False))
        await_engine_selected(login)
        login.open_entry(ENTRY)
        login.switch_input_source()
        check("the shell selects the source of %s" % code, await_engine_selected(login, own[code]),
              global_engine(login))
        login.forget_keyboard_losses()
        await_typed(login, expected, keys)
        symbol = LANGUAGE_SYMBOLS[code]
        check("the top bar names %s %s" % (code, symbol), *await_indicator(login, own[code], symbol))
        # TolvType's own switch: a Shift tap to English and one back.
        for expected_symbol in ("En", symbol):
            login.type("Shift_L")
            check("after a Shift tap the top bar names %s" % expected_symbol,
                  *await_indicator(login, own[code], expected_symbol))
    login.gsettings("set", *SOURCES, sources_value(ENGINE))
    await_engine_selected(login)


def pick_from_second_page(login, keys):
    """A character chosen from the second page of its syllable comes first
    when the syllable is typed again, right after it in the same field and
    in a new field."""
    login.open_entry(ENTRY)
    login.type(keys)
    first = await_settled_popup(login)
    login.type("Page_Down")
    second = login.await_popup(lambda shown: words(shown) not in (None, words(first)))
    rows = words(second) or []
    if not check("%s: Page Down shows the second page" % keys, len(rows) >= 3 and rows != words(first), second):
        login.type("Escape")
        return
    login.type("3")
    if not check("%s: 3 commits %s" % (keys, rows[2]), login.await_entry_text(rows[2]),
                 "the entry shows %r" % login.entry_text()):
        return
    for where in ("right after it", "in a new field"):
        if where == "in a new field":
            login.open_entry(ENTRY)
        login.type(keys)
        again = await_settled_popup(login)
        check("%s: %s, chosen from the second page, comes first %s" % (keys, rows[2], where),
              again is not None and words(again)[0] == rows[2], again)
        login.type("Escape")


def typed_inside_text(login):
    """A word typed inside the entry's text follows the character before the
    caret: 中国 typed after 你好 in 你好abc joins 好 with no gap, where after
    the letters it would get the gap between Chinese and Latin. The shell
    gives the caret in bytes (6 here), which read as characters stands past
    the end."""
    for toolkit in ((), ("gtk3",)):
        name = "GTK 3" if toolkit else "GTK 4"
        login.open_entry(ENTRY, *toolkit, "--text", "你好abc")
        login.type("Home", "Right", "Right")
        if check("%s: the caret stands after 你好" % name, login.await_entry_caret(2)):
            login.type("zhongguo", "space")
            check("%s: zhongguo Space there gives 你好中国abc" % name, login.await_entry_text("你好中国abc"),
                  "the entry shows %r" % login.entry_text())


def every_key_shows(text, letters, composed):
    """Whether `text`, what `letters` and Space typed, holds every key:
    `composed`, or the letters as typed up to some point and the rest
    composed (the source switched to took the keys from there on), after the
    gap TolvType leaves between Latin and Chinese."""
    if text == composed or text == letters + " ":
        return True
    for raw in range(1, len(letters)):
        rest = text[raw:]
        rest = rest[1:] if rest.startswith(" ") else rest
        if text.startswith(letters[:raw]) and rest and all("\u4e00" <= c <= "\u9fff" for c in rest):
            return True
    return False


def activation_timeouts(login):
    """How often the shell gave up waiting for an engine to activate."""
    with open(os.path.join(login.root, "shell.log"), errors="replace") as log:
        return sum("Timeout was reached" in line for line in log)


def wayland_only_log_in(user, program):
    stalls = crash_reports(user, ("watchdog",))
    with logged_in(user, program, x11=False) as login:
        check("a Wayland session has no X display", "DISPLAY" not in login.env, login.env.get("DISPLAY"))
        login.open_entry(ENTRY)
        check("the source is selected", await_engine_selected(login), global_engine(login))
        await_typed(login, "中国", "zhongguo", "space")
        # The user switches to the keyboard layout and back, and types at
        # once. Keys the shell takes before it has switched go to the source
        # switched from (on Wayland it holds none while it switches): each
        # key shows, typed by one source or the other. Every ending of
        # haoma is pinyin, so that TolvType composes whatever it gets; whole,
        # the word pairs put 号码 before 好吗.
        login.switch_input_source()
        session.await_quietly(lambda: global_engine(login) != ENGINE, 5)
        login.forget_keyboard_losses()
        login.open_entry(ENTRY)
        started = time.monotonic()
        login.switch_input_source()
        login.type("haoma", "space")
        selected = session.await_quietly(lambda: global_engine(login) == ENGINE, 5)
        took = time.monotonic() - started
        check("Super+Space selects TolvType within GNOME's 4 s", selected and took < 4, "%.1f s" % took)
        login.forget_keyboard_losses()
        session.await_quietly(lambda: login.entry_text() == "号码", 5)
        check("haoma Space typed as it is selected loses no key", every_key_shows(login.entry_text(), "haoma", "号码"),
              "the entry shows %r" % login.entry_text())
        check("the shell never gave up waiting for the engine", activation_timeouts(login) == 0,
              "%d time-outs" % activation_timeouts(login))
        check("and the service's main thread never stood still for a second",
              crash_reports(user, ("watchdog",)) == stalls, crash_reports(user, ("watchdog",)))
        login.open_entry(ENTRY)
        typed(login, "你好，", "nihao,")
        use_language(user, "mvf")
        login.open_entry(ENTRY)
        login.type("monggol")
        popup = login.await_popup(lambda shown: shown is not None and "ᠮᠣᠩᠭᠣᠯ" in (words(shown) or []))
        check("traditional Mongolian lists its candidates in the shell's popup",
              popup is not None and "ᠮᠣᠩᠭᠣᠯ" in words(popup), popup)
        preedit = login.entry_preedit()
        check("and shows its composition in the entry, the word its keys spell",
              preedit == "ᠮᠣᠩᠭᠣᠯ" and login.entry_text() == "",
              "the entry holds %r, composing %r" % (login.entry_text(), preedit))
        typed(login, "ᠮᠣᠩᠭᠣᠯ", "space")
        use_language(user, "zh")


def log_in_without_engine(user, program):
    # A session that reads no environment.d, after IBus rebuilt its cache
    # from the system's folders alone.
    os.remove(os.path.join(user.cache, "ibus", "bus", "registry"))
    with logged_in(user, program, reads_environment_d=False) as login:
        check("IBus does not know the engine", not engine_listed(login))
        doctor = login.run([program, "--doctor"])
        report = output(doctor).splitlines()
        check("--doctor fails", doctor.returncode == 1, output(doctor))
        check("--doctor says the running daemon lacks the engine",
              "  TolvType: enabled=true, selectable=false, name=TolvType" in report, output(doctor))
        check("--doctor says what to do",
              "  ✗ 运行中的 IBus 没有 TolvType 引擎：请运行 ibus restart，或注销后重新登录；仍没有时，"
              "先运行 --install 再重启 IBus" in report, output(doctor))


def main():
    if len(sys.argv) != 2:
        print("usage: shell_test.py BUNDLE")
        return 2
    missing = session.missing_packages()
    if missing:
        print("SKIPPED: %s not installed (scripts/setup installs them)" % ", ".join(missing))
        return 77
    # Ended from outside or out of time, it still ends every log-in it
    # started (their processes are not its children's group).
    def give_up(number, _frame):
        raise SystemExit("stopped by signal %d" % number)

    signal.signal(signal.SIGTERM, give_up)
    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(TIME_LIMIT_SECONDS)
    root = tempfile.mkdtemp(prefix="tolv-gnome-")
    user = None
    try:
        user = session.User(root)
        program = install_bundle(user, sys.argv[1])
        for log_in in (first_log_in, wayland_only_log_in, second_log_in, log_in_without_engine):
            log_in(user, program)
    finally:
        if user is not None:
            user.release()
        session.keep_logs_for_sanitizer_check(root)
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print("%d case(s) failed" % failures)
        return 1
    return 0


sys.exit(main())
