#!/usr/bin/env python3
"""Checks the translation files (*.lng) of a folder before they ship.

Usage: check-translations.py LANGUAGES_FOLDER

Every file must parse, carry the same English keys as the others, keep every format placeholder of
its key, and leave the language switch unambiguous. Prints one line per problem and exits with 1
when there is any, 0 otherwise.
"""

import codecs
import collections
import pathlib
import re
import sys

PLACEHOLDER = re.compile(r"%(?:%|(?:\d+:)?-?\d*(?:\.\d+)?[a-zA-Z])")

# Texts whose rendering depends on another translation: the welcome page underlines the translated
# link phrase inside its sentence, and the tweak pages light up the feature name that begins their
# description. (phrase key, start of the text key, "contains" or "starts")
EMBEDDED_PHRASES = [
    ("click here", "To maximize the lifespan of your disks", "contains"),
    ("Storage Sense", "Storage Sense is a built-in", "starts"),
    ("SuperFetch", "SuperFetch is a feature introduced", "starts"),
]

BOMS = [
    (codecs.BOM_UTF8, "utf-8"),
    (codecs.BOM_UTF16_LE, "utf-16-le"),
    (codecs.BOM_UTF16_BE, "utf-16-be"),
]


class TranslationFile:
    def __init__(self, path):
        self.path = path
        self.name = ""
        self.entries = {}
        self.problems = []

    def problem(self, line_number, text):
        where = f"{self.path.name}:{line_number}" if line_number else self.path.name
        self.problems.append(f"{where}: {text}")


def decode(path, data):
    for bom, encoding in BOMS:
        if data.startswith(bom):
            try:
                return data[len(bom):].decode(encoding)
            except UnicodeDecodeError as error:
                raise ValueError(f"not valid {encoding}: {error}") from None
    raise ValueError("no byte-order mark; without one the program reads the file in the "
                     "machine's ANSI code page, so save it as UTF-8 with BOM")


def placeholders(text):
    return collections.Counter(PLACEHOLDER.findall(text))


def outer_blanks(text):
    return (len(text) - len(text.lstrip(" ")), len(text) - len(text.rstrip(" ")))


def parse(path):
    result = TranslationFile(path)
    try:
        text = decode(path, path.read_bytes())
    except (OSError, ValueError) as error:
        result.problem(0, f"cannot be read: {error}")
        return result

    lines = text.splitlines()
    first = lines[0] if lines else ""
    head, _, name = first.partition("=")
    if head.lower() != ";langname" or not name.strip():
        result.problem(1, 'first line must be ";LangName=" and the language\'s own name')
    result.name = name.strip()

    for number, line in enumerate(lines[1:], start=2):
        if "=" not in line:
            if line.strip() and not line.startswith(";"):
                result.problem(number, "text without '=' is ignored by the program; "
                                       "start comments with ';'")
            continue
        key, _, value = line.partition("=")
        if key.lower() == ";langname":
            continue
        if not key:
            result.problem(number, "empty English text")
            continue
        if key in result.entries:
            result.problem(number, f"duplicate English text {key!r}")
            continue
        if not value:
            result.problem(number, f"empty translation of {key!r}")
        if placeholders(key) != placeholders(value):
            result.problem(number, f"placeholders differ: {key!r} has "
                                   f"{sorted(placeholders(key).elements())}, the translation "
                                   f"{sorted(placeholders(value).elements())}")
        if outer_blanks(key) != outer_blanks(value):
            result.problem(number, f"leading or trailing blanks differ from {key!r}")
        if value.count("\\n\\n") != key.count("\\n\\n"):
            result.problem(number, f"paragraph count differs from {key!r}")
        result.entries[key] = (number, value)
    return result


def check_embedded_phrases(language):
    for phrase_key, text_start, rule in EMBEDDED_PHRASES:
        if phrase_key not in language.entries:
            continue
        phrase = language.entries[phrase_key][1]
        for key, (number, value) in language.entries.items():
            if not key.startswith(text_start):
                continue
            found = value.startswith(phrase) if rule == "starts" else phrase in value
            if not found:
                where = "begin with" if rule == "starts" else "contain"
                language.problem(number, f"translation must {where} the translation of "
                                         f"{phrase_key!r} ({phrase!r})")


def check_key_sets(languages):
    every_key = set().union(*(language.entries for language in languages))
    problems = []
    for language in languages:
        for key in sorted(every_key - language.entries.keys()):
            problems.append(f"{language.path.name}: missing {key!r}")
    return problems


def check_reverse_lookup(languages):
    # The program maps any shown translation back to its English text so that a later language
    # switch starts from English; that map spans every file loaded during a run.
    english_of = collections.defaultdict(set)
    where = collections.defaultdict(list)
    for language in languages:
        for key, (number, value) in language.entries.items():
            if not value:
                continue
            english_of[value].add(key)
            where[value].append(f"{language.path.name}:{number}")
    every_key = set().union(*(language.entries for language in languages))
    problems = []
    for value, keys in sorted(english_of.items()):
        if len(keys) > 1:
            problems.append(f"{', '.join(where[value])}: {value!r} translates several texts "
                            f"({', '.join(sorted(map(repr, keys)))}); switching languages "
                            "would mix them up")
        elif value in every_key and value not in keys:
            problems.append(f"{', '.join(where[value])}: {value!r} is also an English text of "
                            "its own; switching languages would replace it")
    return problems


def main(arguments):
    if len(arguments) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = pathlib.Path(arguments[0])
    paths = sorted(p for p in folder.glob("*") if p.is_file() and p.suffix.lower() == ".lng")
    if not paths:
        print(f"{folder}: no translation files", file=sys.stderr)
        return 1

    languages = [parse(path) for path in paths]
    for language in languages:
        check_embedded_phrases(language)
    problems = [problem for language in languages for problem in language.problems]
    problems += check_key_sets(languages)
    problems += check_reverse_lookup(languages)

    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    summary = ", ".join(f"{language.path.stem.lower()} ({language.name})" for language in languages)
    print(f"{len(languages)} translation files, {len(languages[0].entries)} texts each: {summary}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
