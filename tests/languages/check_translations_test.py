"""The translation checker accepts sound files and names each kind of fault it guards against."""

import contextlib
import io
import pathlib
import runpy
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-translations.py"
check_folder = runpy.run_path(str(SCRIPT))["main"]

BOM = "\ufeff"
GERMAN = BOM + "\n".join([
    ";LangName=Deutsch",
    "; Welcome page",
    "Scan=Scannen",
    "New version available: =Neue Version verfügbar: ",
    "This will free up to %s of your disk space.=Dadurch werden bis zu %s frei.",
    "To maximize the lifespan of your disks. Please click here.=Bitte klicken Sie hier.",
    "click here=klicken Sie hier",
]) + "\n"
FRENCH = "\n".join([
    ";LangName=Français",
    "Scan=Analyser",
    "New version available: =Nouvelle version disponible : ",
    "This will free up to %s of your disk space.=Cela libère %s.",
    "To maximize the lifespan of your disks. Please click here.=Veuillez cliquer ici.",
    "click here=cliquer ici",
])


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            (pathlib.Path(folder) / name).write_bytes(data)
        errors = io.StringIO()
        with contextlib.redirect_stderr(errors), contextlib.redirect_stdout(io.StringIO()):
            code = check_folder([folder])
        return code, errors.getvalue()


def utf8(text):
    return text.encode("utf-8")


class CheckTranslationsTest(unittest.TestCase):
    def test_sound_files_in_utf8_and_utf16_pass(self):
        code, errors = run({"de.lng": utf8(GERMAN),
                            "FR.LNG": b"\xff\xfe" + FRENCH.encode("utf-16-le")})
        self.assertEqual((code, errors), (0, ""))

    def test_each_fault_is_reported(self):
        cases = [
            ("no byte-order mark", GERMAN[1:], "byte-order mark"),
            ("no language name", GERMAN.replace(";LangName=Deutsch", ";Name=Deutsch"),
             ";LangName="),
            ("placeholder dropped", GERMAN.replace("bis zu %s frei", "viel frei"),
             "placeholders differ"),
            ("trailing blank lost", GERMAN.replace("verfügbar: ", "verfügbar:"),
             "blanks differ"),
            ("stray text line", GERMAN + "Delete\n", "ignored by the program"),
            ("text missing", GERMAN.replace("Scan=Scannen\n", ""), "missing 'Scan'"),
            ("translation shared", GERMAN.replace("Scan=Scannen", "Scan=klicken Sie hier"),
             "translates several texts"),
            ("translation is another English text",
             GERMAN.replace("Scan=Scannen", "Scan=click here"), "also an English text"),
            ("link phrase not in its sentence", GERMAN.replace("Bitte klicken Sie hier.", "Los."),
             "must contain the translation of 'click here'"),
            ("duplicate text", GERMAN + "Scan=Prüfen\n", "duplicate English text 'Scan'"),
        ]
        for name, german, expected in cases:
            with self.subTest(name):
                code, errors = run({"de.lng": utf8(german), "fr.lng": utf8(BOM + FRENCH)})
                self.assertEqual(code, 1)
                self.assertIn(expected, errors)

    def test_empty_folder_fails(self):
        self.assertEqual(run({})[0], 1)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
