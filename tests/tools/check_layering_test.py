#!/usr/bin/env python3
"""The layering check fails on includes against the folder directions and passes a sound tree."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_layering.py")

# A small Qt include folder: one core, one GUI and one widget header.
FAKE_QT = {"QtCore/QString": "", "QtGui/QImage": "", "QtWidgets/QWidget": ""}

# Headers every tree has; each case adds or replaces files.
BASE = {
    "platform/rtl/Classes.h": "#include <QString>\n",
    "platform/gdi/Emf.h": "#include <vector>\n",
    "foundation/TavIni.h": '#include "platform/rtl/Classes.h"\n#include <QImage>\n',
    "foundation/ui/Controls.h": '#include "foundation/TavIni.h"\n#include <QWidget>\n',
    "export/ExpFieldObj.h": '#include "foundation/TavIni.h"\n',
    "listing/FindFile.h": '#include "foundation/TavIni.h"\n#include "export/ExpFieldObj.h"\n',
    "listing/FindFile.cpp": '#include "FindFile.h"\n',
    "pdf/PDFEngine.h": '#include "platform/gdi/Emf.h"\n',
    "app/main.cpp": '#include "listing/FindFile.h"\n#include "foundation/ui/Controls.h"\n',
    "tests/common/TestFiles.h": "#include <QString>\n",
    "tests/listing/FindFileTest.cpp": '#include "listing/FindFile.h"\n#include "common/TestFiles.h"\n',
}


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**BASE, **files}.items():
            path = os.path.join(root, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        for rel, text in FAKE_QT.items():
            path = os.path.join(root, "qt", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        result = subprocess.run([sys.executable, SCRIPT, "--root", os.path.join(root, "src"),
                                 "--qt-include", os.path.join(root, "qt")],
                                capture_output=True, text=True)
        return result.returncode, result.stdout


class LayeringCheck(unittest.TestCase):
    def test_sound_tree_passes(self):
        code, out = run_check({})
        self.assertEqual(code, 0, out)

    def test_includes_against_the_directions_fail(self):
        cases = [
            ("foundation includes listing",
             {"foundation/Paths.cpp": '#include "listing/FindFile.h"\n'},
             "foundation/Paths.cpp:1: foundation may not include listing"),
            ("listing includes a widget routine",
             {"listing/Pipeline.cpp": '#include "foundation/ui/Controls.h"\n'},
             "listing/Pipeline.cpp:1: listing may not include foundation/ui"),
            ("listing reaches widgets through an export header",
             {"export/ExpFieldObj.h": '#include "foundation/ui/Controls.h"\n'},
             "listing/FindFile.h:2: listing may not include foundation/ui: foundation/ui/Controls.h "
             "(through export/ExpFieldObj.h)"),
            ("foundation core uses a widget",
             {"foundation/Box.cpp": "#include <QWidget>\n"},
             "foundation/Box.cpp:1: foundation uses no Qt widgets: <QWidget> is QtWidgets"),
            ("pdf uses Qt",
             {"pdf/PDFMisc.cpp": "// strings\n#include <QString>\n"},
             "pdf/PDFMisc.cpp:2: pdf uses no Qt: <QString>"),
            ("pdf reaches Qt through the runtime",
             {"pdf/PDFMisc.cpp": '#include "platform/rtl/Classes.h"\n'},
             "pdf/PDFMisc.cpp:1: pdf may not include platform/rtl"),
            ("a header of another folder by its bare name",
             {"listing/Columns.cpp": '#include "TavIni.h"\n'},
             '"TavIni.h" is a project header from another folder'),
            ("a folder missing from the table",
             {"platform/sound/Beep.cpp": ""},
             "platform/sound/Beep.cpp:1: folder platform/sound has no place in the layering"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                code, out = run_check(files)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_commented_includes_and_own_folder_headers_pass(self):
        code, out = run_check({
            "foundation/Paths.cpp": '// #include "listing/FindFile.h"\n/* #include <QWidget>\n*/\n',
            "platform/report/Band.cpp": '#include "platform/gdi/Emf.h"\n#include "platform/rtl/Classes.h"\n',
            "fuzz/fuzz_ini.cpp": '#include "foundation/TavIni.h"\n',
            "tools/bench.cpp": '#include "listing/FindFile.h"\n',
        })
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
