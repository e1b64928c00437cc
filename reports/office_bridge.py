"""The office engine of the inspection report: fills a spreadsheet template
in a headless LibreOffice, driven through UNO, and stores it as an Excel
97-2003 workbook.

Run by the tool with the system's Python (which has the uno module):
    office_bridge.py TEMPLATE
It starts its own LibreOffice (a private profile and pipe, so several
bridges can run at once), opens the template hidden and prints "ok", or
"error <why>" and ends. Then it serves one JSON object per line on stdin
and answers each with one line, "ok" or "error <why>":
    {"op": "sheet", "index": 2}                     1-based
    {"op": "text", "row": 3, "col": 3, "value": "…"}  1-based
    {"op": "number", "row": 21, "col": 2, "value": 1000}
    {"op": "save", "path": "/…/A123-20190611 18_00_00.xls"}
    {"op": "quit"}
The end of stdin is a quit. LibreOffice ends with the bridge: it gets
SIGTERM when the bridge dies, however it dies.
"""
import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

SOFFICE = os.environ.get("TAVRO_SOFFICE", "/usr/lib/libreoffice/program/soffice.bin")
START_SECONDS = 60
# A new profile's first start ends with this code and wants a second start.
RESTART_REQUIRED = 81


def _die_with_parent():
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class Office:
    """A private headless LibreOffice and its desktop."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="tavro-office-")
        self.pipe = "tavro%d_%d" % (os.getpid(), int(time.monotonic() * 1000))
        self.proc = None
        self.desktop = None
        args = [SOFFICE, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
                "--nolockcheck", "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
                "--accept=pipe,name=%s;urp;" % self.pipe]
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + START_SECONDS
        self.proc = self._spawn(args)
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except NoConnectException:
                pass
            code = self.proc.poll()
            if code == RESTART_REQUIRED:
                self.proc = self._spawn(args)
            elif code is not None:
                raise RuntimeError("LibreOffice ended at its start (exit code %d)" % code)
            if time.monotonic() > deadline:
                raise RuntimeError("LibreOffice did not start within %d s" % START_SECONDS)
            time.sleep(0.05)
        self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

    @staticmethod
    def _spawn(args):
        try:
            return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        except OSError as error:
            raise RuntimeError("cannot start LibreOffice (%s): %s" % (SOFFICE, error.strerror))

    def load(self, path):
        if not os.path.isfile(path):
            raise RuntimeError("no template at " + path)
        doc = self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                                (prop("Hidden", True),))
        if doc is None or not hasattr(doc, "Sheets"):
            raise RuntimeError("LibreOffice could not open " + path + " as a spreadsheet")
        return doc

    def new_spreadsheet(self):
        return self.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))

    def close(self):
        try:
            if self.desktop is not None:
                self.desktop.terminate()
        except Exception:
            pass  # the connection goes down with the office
        if self.proc is not None:
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def store_xls(doc, path):
    doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(path)),
                   (prop("FilterName", "MS Excel 97"), prop("Overwrite", True)))


def reply(text):
    sys.stdout.write(text.replace("\n", " ") + "\n")
    sys.stdout.flush()


def serve(doc):
    sheet = doc.Sheets.getByIndex(0)
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            command = json.loads(line)
            op = command["op"]
            if op == "quit":
                reply("ok")
                return
            if op == "sheet":
                index = int(command["index"])
                if index < 1 or index > doc.Sheets.getCount():
                    raise RuntimeError("the workbook has no sheet %d" % index)
                sheet = doc.Sheets.getByIndex(index - 1)
            elif op in ("text", "number"):
                cell = sheet.getCellByPosition(int(command["col"]) - 1, int(command["row"]) - 1)
                if op == "text":
                    cell.setString(str(command["value"]))
                else:
                    cell.setValue(float(command["value"]))
            elif op == "save":
                store_xls(doc, command["path"])
            else:
                raise RuntimeError("unknown command " + op)
            reply("ok")
        except Exception as error:  # every failure is an answer, never the end of the bridge
            reply("error %s" % (getattr(error, "Message", "") or error))


def main():
    if len(sys.argv) != 2:
        reply("error usage: office_bridge.py TEMPLATE")
        return 2
    office = None
    try:
        office = Office()
        doc = office.load(sys.argv[1])
    except Exception as error:
        reply("error %s" % (getattr(error, "Message", "") or error))
        if office is not None:
            office.close()
        return 1
    reply("ok")
    try:
        serve(doc)
    finally:
        try:
            doc.close(True)
        except Exception:
            pass
        office.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
