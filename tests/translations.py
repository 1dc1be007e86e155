#!/usr/bin/env python3
"""The catalogues are complete and sound: lupdate, run over the sources into copies of them,
finds no text that they lack or that the sources no longer have, and every translation keeps
its source's placeholders (%1, %2 ...) and keyboard accelerator (&).
    translations.py LUPDATE SOURCE_DIR CATALOGUE... -- FOLDER..."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

def main():
    lupdate, source = sys.argv[1], sys.argv[2]
    split = sys.argv.index("--")
    catalogues, folders = sys.argv[3:split], sys.argv[split + 1:]
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        copies = []
        for catalogue in catalogues:
            copy = os.path.join(scratch, os.path.basename(catalogue))
            shutil.copy(catalogue, copy)
            copies.append(copy)
        subprocess.run([lupdate, "-silent", "-I", source, "-locations", "none"] +
                       folders + ["-ts"] + copies,
                       check=True, cwd=source)
        for copy in copies:
            name = os.path.basename(copy)
            for context in ET.parse(copy).getroot().iter("context"):
                where = context.findtext("name")
                for message in context.iter("message"):
                    text = message.findtext("source")
                    translation = message.find("translation")
                    kind = translation.get("type")
                    said = translation.text or ""
                    if kind == "unfinished":
                        problems.append(f"{name}: {where}: not translated: {text!r}")
                    elif kind in ("vanished", "obsolete"):
                        problems.append(f"{name}: {where}: no longer in the sources: {text!r}")
                    elif sorted(re.findall(r"%\d", text)) != sorted(re.findall(r"%\d", said)):
                        problems.append(f"{name}: {where}: placeholders differ: {text!r} / {said!r}")
                    elif text.count("&") != said.count("&"):
                        problems.append(f"{name}: {where}: accelerator differs: {text!r} / {said!r}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
