#!/usr/bin/python3
"""Fills a workbook template through LibreOffice for the tool.

Run by the tool with the system interpreter (the one that has the Debian
`uno` module):

    /usr/bin/python3 office_bridge.py [--tmp FOLDER] TEMPLATE

It starts its own headless office, loads a copy of TEMPLATE hidden and
answers one line on stdout: "ok" when the workbook is open, else
"error <text>" and it ends. Then it reads one JSON object per line on stdin
and answers each with one line, "ok" or "error <text>":

    {"cmd": "sheet", "sheet": 2}                        1-based
    {"cmd": "text", "row": 3, "column": 3, "value": "..."}
    {"cmd": "number", "row": 21, "column": 3, "value": 12.5}
    {"cmd": "rule", "first_row": 27, "first_column": 2, "last_row": 30, "last_column": 3}
        thin lines inside, a medium frame, rows as tall as the row above
    {"cmd": "print_area", "first_row": 1, "first_column": 1, "last_row": 40, "last_column": 9}
    {"cmd": "save", "path": "/abs/report.xls"}           Excel 97 format
    {"cmd": "quit"}

"quit", or the end of stdin, closes the workbook, ends the office, waits for
it and removes the bridge's scratch folder (office profile and template
copy) before the bridge exits; "quit" is answered once all that is done.

The office dies with the bridge (PR_SET_PDEATHSIG), so a bridge that is
killed leaves no office behind. TAVRO_SOFFICE names another soffice.bin.
"""

import ctypes
import glob
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SOFFICE = "/usr/lib/libreoffice/program/soffice.bin"
# soffice.bin ends with this code on its first start with a fresh profile and
# expects its launcher to start it again.
RESTART_EXIT_CODE = 81
CONNECT_SECONDS = 45
OFFICE_EXIT_SECONDS = 10
EXCEL97 = "MS Excel 97"
# What LibreOffice may have read the template as for it to be a workbook;
# anything else (plain text, CSV, HTML) means the file was not one.
WORKBOOK_FILTERS = ("MS Excel", "Calc MS Excel", "Calc Office Open XML", "calc8")
PR_SET_PDEATHSIG = 1
# Border widths in 1/100 mm, as the template's tables are ruled.
THIN = 26
MEDIUM = 53


class BridgeError(Exception):
    pass


def one_line(text):
    return " ".join(str(text).split())


def uno_error_text(error):
    # UNO exceptions carry their text in .Message (str() gives the repr),
    # followed by the office's source locations, which tell a user nothing.
    message = getattr(error, "Message", None)
    text = one_line(message if message else error)
    return text.split(" at ./")[0] or type(error).__name__


def _libc():
    return ctypes.CDLL(None, use_errno=True)


class Office:
    """A headless soffice.bin with a private profile, reached over a pipe."""

    def __init__(self, scratch, deadline_seconds=CONNECT_SECONDS):
        import uno
        from com.sun.star.connection import NoConnectException

        self._uno = uno
        self.process = None
        self.desktop = None
        self._scratch = scratch
        soffice = os.environ.get("TAVRO_SOFFICE", SOFFICE)
        if not os.access(soffice, os.X_OK):
            raise BridgeError(
                "LibreOffice not found at %s (install libreoffice-calc-nogui)" % soffice)
        profile = os.path.join(scratch, "profile")
        pipe = "tavro_office_%d_%s" % (os.getpid(), secrets.token_hex(4))
        self._args = [
            soffice, "--headless", "--invisible", "--nologo", "--norestore",
            "--nodefault", "--nolockcheck",
            "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
            "--accept=pipe,name=%s;urp;" % pipe,
        ]
        # Loaded before any fork: the child must not load libraries between
        # fork and exec.
        self._libc = _libc()
        self._parent = os.getpid()
        self._start()

        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe
        deadline = time.monotonic() + deadline_seconds
        restarts = 0
        while True:
            try:
                context = resolver.resolve(url)
                break
            except NoConnectException:
                pass
            code = self.process.poll()
            if code == RESTART_EXIT_CODE and restarts < 2:
                restarts += 1
                self._start()
            elif code is not None:
                raise BridgeError("LibreOffice ended during its start (exit code %d)" % code)
            if time.monotonic() > deadline:
                raise BridgeError(
                    "LibreOffice did not answer within %d s of its start" % deadline_seconds)
            time.sleep(0.05)
        self.desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)

    def _start(self):
        libc, parent = self._libc, self._parent

        def die_with_bridge():
            libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
            # The bridge may have died before the line above took effect.
            if os.getppid() != parent:
                os._exit(1)

        # Its own session: a Ctrl-C at the tool's terminal is the tool's to
        # handle, it must not cut a save short. Its output goes to the
        # bridge's diagnostics, never into the reply channel.
        # No lock files: the office works on a private copy and writes new
        # files, and a stale lock left by another office would abort a save.
        # Its temporary files go to the scratch folder, which goes even when
        # the office is killed.
        environment = dict(os.environ, SAL_ENABLE_FILE_LOCKING="0", TMPDIR=self._scratch)
        self.process = subprocess.Popen(
            self._args, stdin=subprocess.DEVNULL, stdout=sys.stderr, stderr=sys.stderr,
            env=environment, preexec_fn=die_with_bridge, start_new_session=True)

    def property_values(self, **values):
        from com.sun.star.beans import PropertyValue

        result = []
        for name, value in values.items():
            item = PropertyValue()
            item.Name = name
            item.Value = value
            result.append(item)
        return tuple(result)

    def url(self, path):
        return self._uno.systemPathToFileUrl(os.path.abspath(path))

    def load(self, path):
        args = self.property_values(Hidden=True, MacroExecutionMode=0, UpdateDocMode=0)
        return self.desktop.loadComponentFromURL(self.url(path), "_blank", 0, args)

    def close(self):
        """Ends the office and waits for it; never raises."""
        if self.process is None:
            return
        if self.desktop is not None:
            try:
                self.desktop.terminate()
            except Exception:
                pass  # the connection goes down with the office
            self.desktop = None
        try:
            self.process.wait(OFFICE_EXIT_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process = None


class Bridge:
    def __init__(self, office, template, copy):
        self.office = office
        self.document = None
        try:
            document = office.load(copy)
        except Exception as error:
            raise BridgeError("cannot load %s: %s" % (template, uno_error_text(error)))
        if document is None:
            raise BridgeError("cannot load %s" % template)
        filter_name = ""
        for arg in document.getArgs():
            if arg.Name == "FilterName":
                filter_name = arg.Value
        if not filter_name.startswith(WORKBOOK_FILTERS):
            close_quietly(document)
            raise BridgeError("%s is not a workbook (read as %s)" % (template, filter_name or "?"))
        self.document = document
        self.sheet = document.Sheets.getByIndex(0)

    def run(self, requests, reply):
        for line in requests:
            if not line.strip():
                continue
            try:
                request = json.loads(line)
                command = request.get("cmd") if isinstance(request, dict) else None
                if command == "quit":
                    return True
                handler = getattr(self, "do_" + str(command), None)
                if handler is None:
                    raise BridgeError("unknown command %r" % (command,))
                handler(request)
                reply("ok")
            except BridgeError as error:
                reply("error " + one_line(error))
            except Exception as error:  # a UNO failure or a malformed request
                reply("error %s: %s" % (type(error).__name__, uno_error_text(error)))
        return False

    def do_sheet(self, request):
        number = int(request["sheet"])
        sheets = self.document.Sheets
        if not 1 <= number <= sheets.getCount():
            raise BridgeError("no sheet %d: the workbook has %d" % (number, sheets.getCount()))
        self.sheet = sheets.getByIndex(number - 1)
        # As a selection in the spreadsheet application would, the selected
        # sheet becomes the one the saved workbook opens on.
        controller = self.document.getCurrentController()
        if controller is not None:
            controller.setActiveSheet(self.sheet)

    def cell(self, request):
        return self.sheet.getCellByPosition(int(request["column"]) - 1, int(request["row"]) - 1)

    def do_text(self, request):
        value = request["value"]
        if not isinstance(value, str):
            raise BridgeError("text cell value is not a string")
        self.cell(request).setString(value)

    def do_number(self, request):
        value = request["value"]
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            raise BridgeError("number cell value is not a number")
        self.cell(request).setValue(float(value))

    def range(self, request):
        first_row, first_column = int(request["first_row"]), int(request["first_column"])
        last_row, last_column = int(request["last_row"]), int(request["last_column"])
        if not (1 <= first_row <= last_row and 1 <= first_column <= last_column):
            raise BridgeError("bad range rows %d-%d, columns %d-%d"
                              % (first_row, last_row, first_column, last_column))
        return self.sheet.getCellRangeByPosition(first_column - 1, first_row - 1,
                                                 last_column - 1, last_row - 1)

    def do_rule(self, request):
        from com.sun.star.table import BorderLine2, TableBorder2

        def line(width):
            border_line = BorderLine2()
            border_line.Color = 0
            border_line.LineWidth = width
            border_line.OuterLineWidth = width
            border_line.LineStyle = 0  # solid
            return border_line

        cells = self.range(request)
        border = TableBorder2()
        for name in ("Top", "Bottom", "Left", "Right"):
            setattr(border, name + "Line", line(MEDIUM))
            setattr(border, "Is%sLineValid" % name, True)
        for name in ("Horizontal", "Vertical"):
            setattr(border, name + "Line", line(THIN))
            setattr(border, "Is%sLineValid" % name, True)
        cells.TableBorder2 = border
        first_row, last_row = int(request["first_row"]), int(request["last_row"])
        if first_row > 1:
            rows = self.sheet.getRows()
            height = rows.getByIndex(first_row - 2).Height
            for index in range(first_row - 1, last_row):
                rows.getByIndex(index).Height = height

    def do_print_area(self, request):
        self.sheet.setPrintAreas((self.range(request).getRangeAddress(),))

    def do_save(self, request):
        path = os.path.abspath(request["path"])
        folder = os.path.dirname(path)
        # The office would create missing folders; a report must land where
        # it was asked to, in a folder that exists.
        if not os.path.isdir(folder):
            raise BridgeError("cannot save %s: the folder %s does not exist" % (path, folder))
        args = self.office.property_values(FilterName=EXCEL97, Overwrite=True)
        try:
            self.document.storeToURL(self.office.url(path), args)
        except Exception as error:
            raise BridgeError("cannot save %s: %s" % (path, uno_error_text(error)))

    def close(self):
        if self.document is not None:
            close_quietly(self.document)
            self.document = None


def close_quietly(document):
    try:
        document.close(True)
    except Exception:
        pass


PIPE_FOLDER = "/tmp"


def process_runs(pid):
    """A zombie (killed, not yet reaped by a parent that is gone too) has
    ended as far as its pipes go."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    try:
        with open("/proc/%d/stat" % pid) as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        return state not in ("Z", "X")
    except (OSError, IndexError):
        return True


def nobody_listens(path):
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(path)
    except ConnectionRefusedError:
        return True
    except OSError:
        return False
    finally:
        probe.close()
    return False


def remove_stale_pipes(folder=PIPE_FOLDER):
    """Removes the pipes a killed office left: those of bridges that no
    longer run, and single-instance pipes that nobody listens on."""
    prefix = os.path.join(folder, "OSL_PIPE_%d_" % os.getuid())
    for path in glob.glob(prefix + "tavro_office_*"):
        parts = path[len(prefix):].split("_")
        try:
            pid = int(parts[2])
        except (IndexError, ValueError):
            continue
        if not process_runs(pid):
            try:
                os.unlink(path)
            except OSError:
                pass
    for path in glob.glob(prefix + "SingleOfficeIPC_*"):
        if nobody_listens(path):
            try:
                os.unlink(path)
            except OSError:
                pass


def parse_args(argv):
    parent = None
    rest = list(argv)
    if len(rest) >= 2 and rest[0] == "--tmp":
        parent = rest[1]
        rest = rest[2:]
    if len(rest) != 1:
        raise BridgeError("usage: office_bridge.py [--tmp FOLDER] TEMPLATE")
    return parent, rest[0]


def main(argv):
    # The reply channel is a private copy of stdout; file descriptor 1 goes
    # to stderr, so nothing the UNO runtime or a library prints there can
    # break a reply.
    replies = os.fdopen(os.dup(1), "w", encoding="utf-8", buffering=1)
    os.dup2(2, 1)

    def reply(text):
        replies.write(text + "\n")
        replies.flush()

    # The tool decides what a Ctrl-C at its terminal means; a request to end
    # (SIGTERM) ends the bridge through its cleanup.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    try:
        import uno  # noqa: F401
    except ImportError:
        reply("error the Python module uno is missing for %s (install python3-uno)"
              % sys.executable)
        return 2

    scratch = None
    office = None
    bridge = None
    try:
        parent, template = parse_args(argv)
        if not os.path.isfile(template):
            raise BridgeError("template %s does not exist" % template)
        remove_stale_pipes()
        scratch = tempfile.mkdtemp(prefix="tavro-office-", dir=parent)
        # The office works on a copy: no lock file beside the template, and
        # bridges running at once never share it.
        copy = os.path.join(scratch, "template" + os.path.splitext(template)[1])
        shutil.copyfile(template, copy)
        office = Office(scratch)
        bridge = Bridge(office, template, copy)
        reply("ok")
        asked_to_quit = bridge.run(iter(sys.stdin.buffer.readline, b""), reply)
        bridge.close()
        office.close()
        shutil.rmtree(scratch, ignore_errors=True)
        scratch = None
        if asked_to_quit:
            reply("ok")
        return 0
    except BridgeError as error:
        reply("error " + one_line(error))
        return 1
    except Exception as error:
        reply("error %s: %s" % (type(error).__name__, uno_error_text(error)))
        return 1
    finally:
        if bridge is not None:
            bridge.close()
        if office is not None:
            office.close()
        if scratch is not None:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
