"""The manual pages in man/ against the programs they describe, so that neither drifts alone.

tavrin(1): the subcommands `tavrin --help` lists are the page's COMMANDS and SYNOPSIS; every option
and argument a subcommand's --help lists is documented in that subcommand's part of the page and the
other way round (long and short forms); the exit statuses each --help names are the ones its part
of the page gives, and tavrin's own are the EXIT STATUS section's; the environment variables the
help texts name are in ENVIRONMENT. tavrin-gui(1): its OPTIONS are
the options `tavrin-gui --help` lists. tavrin-dic(5): the file sizes it gives are those of the
loader. Every page renders without a warning, and names the version the programs print.

Needs TAVRIN_EXE (the built tavrin), TAVRIN_SOURCE_DIR and, when the window is built,
TAVRIN_GUI_EXE. Runs the programs with --help only: no dictionary, no files, nothing timed."""

import os
import pathlib
import re
import shutil
import subprocess
import unittest

SOURCE = pathlib.Path(os.environ["TAVRIN_SOURCE_DIR"])
MAN = SOURCE / "man"
TAVRIN = os.environ["TAVRIN_EXE"]
TAVRIN_GUI = os.environ.get("TAVRIN_GUI_EXE", "")
PAGES = ["tavrin.1", "tavrin-gui.1", "tavrin-dic.5"]

# An option name in help or page text: a dash or two, then a letter; not the "-8" of "utf-8".
OPTION = re.compile(r"(?<![\w-])--?[A-Za-z][\w-]*")


def run(args, env=None):
    result = subprocess.run(args, capture_output=True, text=True, env=env, timeout=60)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} gave status {result.returncode}: {result.stderr}")
    return result.stdout


# --- what the programs say -------------------------------------------------------------------


def help_sections(text):
    """CLI11's help cut into its sections: {"Options": [lines], ...}; the text after the last
    section (the footer) under "footer"."""
    sections, current = {"footer": []}, None
    for line in text.splitlines():
        heading = re.fullmatch(r"(\w+):", line)
        if heading:
            current = heading.group(1)
            sections[current] = []
        elif line.startswith("  ") and current:
            sections[current].append(line)
        elif line.strip():
            current = None
            sections["footer"].append(line)
    return sections


def entry_names(lines):
    """The first word of each entry (continuation lines are indented further)."""
    return [line.split()[0] for line in lines if re.match(r"  \S", line)]


def exit_statuses(text):
    """The statuses a help text names: every lone digit after "Exit status"."""
    at = text.find("Exit status")
    assert at >= 0, f"no exit status in:\n{text}"
    return set(re.findall(r"(?<![\w.,])\d(?![\w.,])", text[at:]))


class CommandHelp:
    def __init__(self, args):
        text = run([TAVRIN, *args, "--help"])
        sections = help_sections(text)
        self.options = {name for entry in entry_names(sections.get("Options", []))
                        for name in entry.split(",")}
        self.arguments = set(entry_names(sections.get("Positionals", [])))
        self.subcommands = entry_names(sections.get("Subcommands", []))
        self.statuses = exit_statuses(" ".join(sections["footer"]))
        self.environment = set(re.findall(r"\$([A-Z][A-Z0-9_]*)", text))


def without_display():
    """The environment of a session with no display (a terminal over ssh, a build machine)."""
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}


def gui_help_options():
    text = run([TAVRIN_GUI, "--help"], without_display())
    names = set()
    for line in text.splitlines():
        if re.match(r"  -", line):
            entry = re.split(r"\s{2,}", line.strip())[0]
            names.update(OPTION.findall(re.sub(r"<[^>]*>", "", entry)))
    return names


# --- what the pages say ----------------------------------------------------------------------


def plain(roff):
    """A roff line as text: escapes for dashes, fonts, quotes and no-break points removed."""
    text = re.sub(r"\\f[BIRP]|\\f\[\w*\]", "", roff)
    text = re.sub(r"\\\([a-z]{2}|\\\[[^\]]*\]", " ", text)
    text = text.replace("\\-", "-").replace("\\%", "").replace("\\&", "").replace('"', " ")
    return re.sub(r"^\.\w+\s*", "", text)


class Page:
    """A page's roff source cut into its sections (.SH) and their subsections (.SS)."""

    def __init__(self, name):
        self.lines = (MAN / name).read_text(encoding="utf-8").splitlines()
        self.sections = {}  # heading -> {subheading ("" before the first .SS) -> [lines]}
        section = sub = None
        for line in self.lines:
            match = re.match(r'\.(SH|SS)\s+"?(.*?)"?\s*$', line)
            if match and match.group(1) == "SH":
                section, sub = plain(match.group(2)), ""
                self.sections[section] = {sub: []}
            elif match:
                sub = plain(match.group(2))
                self.sections[section][sub] = []
            elif section:
                self.sections[section][sub].append(line)

    def part(self, section, sub=""):
        assert section in self.sections, f"no section {section}"
        assert sub in self.sections[section], f"no subsection {sub} in {section}"
        return self.sections[section][sub]

    @staticmethod
    def tags(lines):
        """The tag line of each .TP item, as text."""
        return [plain(lines[k + 1]) for k, line in enumerate(lines[:-1]) if line == ".TP"]

    def options(self, section, sub=""):
        return {name for tag in self.tags(self.part(section, sub)) for name in OPTION.findall(tag)}

    def arguments(self, section, sub):
        """Tags that are one word in capitals (FILE, WORD...): the subcommand's arguments."""
        return {tag.strip() for tag in self.tags(self.part(section, sub))
                if re.fullmatch(r"\s*[A-Z]+\s*", tag)}

    def status_paragraph(self, section, sub):
        """The statuses in bold after "Exit status:" in a subsection."""
        lines = self.part(section, sub)
        starts = [k for k, line in enumerate(lines) if line.startswith("Exit status:")]
        assert starts, f"{sub}: no paragraph opening with 'Exit status:'"
        return {m.group(1) for line in lines[starts[0]:] for m in [re.fullmatch(r"\.B (\d)", line)]
                if m}

    def version(self):
        title = next(line for line in self.lines if line.startswith(".TH "))
        return re.findall(r'"([^"]*)"', title)[0]


class TavrinPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = Page("tavrin.1")
        cls.top = CommandHelp([])

    def test_every_subcommand_has_its_part_and_synopsis(self):
        self.assertTrue(self.top.subcommands, "tavrin --help lists no subcommands")
        documented = [sub for sub in self.page.sections["COMMANDS"] if sub]
        self.assertEqual(sorted(documented), sorted(self.top.subcommands),
                         "the subsections of COMMANDS in man/tavrin.1 are not the subcommands "
                         "that tavrin --help lists")
        synopsis = [plain(line) for line in self.page.part("SYNOPSIS")]
        for command in self.top.subcommands:
            with self.subTest(command=command):
                self.assertIn(command, synopsis, f"SYNOPSIS of man/tavrin.1 lacks {command}")

    def test_options_and_arguments_are_those_of_help(self):
        cases = [([], self.page.options("OPTIONS"), set())]
        for command in self.top.subcommands:
            cases.append(([command], self.page.options("COMMANDS", command),
                          self.page.arguments("COMMANDS", command)))
        for args, page_options, page_arguments in cases:
            help_ = CommandHelp(args)
            where = f"tavrin {' '.join(args)} --help".replace("  ", " ")
            with self.subTest(command=where):
                self.assertTrue(help_.options, f"{where} lists no options")
                self.assertEqual(help_.options - page_options, set(),
                                 f"options of {where} missing from man/tavrin.1")
                self.assertEqual(page_options - help_.options, set(),
                                 f"options in man/tavrin.1 that {where} does not list")
                self.assertEqual(page_arguments, help_.arguments,
                                 f"arguments of {where} and of man/tavrin.1 differ")

    def test_environment_names_every_variable_of_help(self):
        named = set()
        for args in [[]] + [[command] for command in self.top.subcommands]:
            named |= CommandHelp(args).environment
        self.assertTrue(named, "no --help names an environment variable")
        documented = {tag.strip() for tag in self.page.tags(self.page.part("ENVIRONMENT"))}
        self.assertEqual(named - documented, set(),
                         "variables that --help names missing from ENVIRONMENT in man/tavrin.1")

    def test_exit_statuses_are_those_of_help(self):
        listed = {plain(tag).strip() for tag in self.page.tags(self.page.part("EXIT STATUS"))}
        self.assertEqual(listed, self.top.statuses,
                         "EXIT STATUS of man/tavrin.1 and tavrin --help name different statuses")
        for command in self.top.subcommands:
            with self.subTest(command=command):
                self.assertEqual(self.page.status_paragraph("COMMANDS", command),
                                 CommandHelp([command]).statuses,
                                 f"exit statuses of tavrin {command} --help and man/tavrin.1 "
                                 "differ")


@unittest.skipUnless(TAVRIN_GUI, "the window is not built")
class TavrinGuiPage(unittest.TestCase):
    def test_options_are_those_of_help(self):
        page = Page("tavrin-gui.1").options("OPTIONS")
        help_ = gui_help_options()
        self.assertTrue(help_, "tavrin-gui --help lists no options")
        self.assertEqual(help_ - page, set(), "options of tavrin-gui --help missing from the page")
        self.assertEqual(page - help_, set(), "options in the page that tavrin-gui lacks")

    def test_version_needs_no_display(self):
        for flag in ("--version", "-v"):
            with self.subTest(flag=flag):
                self.assertRegex(run([TAVRIN_GUI, flag], without_display()),
                                 r"^tavrin-gui \d+\.\d+")


class DictionaryPage(unittest.TestCase):
    def constant(self, header, name):
        text = (SOURCE / header).read_text(encoding="utf-8")
        match = re.search(rf"\b{name}\s*=\s*(\d+)", text)
        self.assertIsNotNone(match, f"{name} not found in {header}")
        return int(match.group(1))

    def test_sizes_are_those_of_the_loader(self):
        text = plain(" ".join(Page("tavrin-dic.5").lines))
        stamp = self.constant("dictionary/pair_stamp.h", "kPairStampSize")
        cases = [
            ("bucket count", self.constant("dictionary/table.h", "kBucketCount")),
            ("node capacity", self.constant("dictionary/table.h", "kKeyNodeCapacity")),
            ("m.dat size", self.constant("dictionary/files.h", "kBucketFileSize")),
            ("key.dat size", self.constant("dictionary/files.h", "kKeyFileSize")),
            ("stamped m.dat size", self.constant("dictionary/files.h", "kBucketFileSize") + stamp),
            ("stamped key.dat size", self.constant("dictionary/files.h", "kKeyFileSize") + stamp),
        ]
        for what, value in cases:
            with self.subTest(what=what):
                self.assertTrue(f"{value:,}" in text,
                                f"man/tavrin-dic.5 does not give the {what}, {value:,}")
        self.assertTrue(f"{stamp}-byte stamp" in text,
                        f"man/tavrin-dic.5 does not give the stamp's size, {stamp} bytes")


class Rendering(unittest.TestCase):
    def test_pages_render_without_warnings(self):
        man = shutil.which("man")
        for name in PAGES:
            with self.subTest(page=name):
                # All of groff's warnings, on the UTF-8 terminal device the pages are read on.
                result = subprocess.run(
                    ["groff", "-man", "-ww", "-z", "-K", "utf8", "-Tutf8", str(MAN / name)],
                    capture_output=True, text=True, timeout=60)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                # As man-db formats it at 80 columns, the way lintian checks a page.
                env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANROFFSEQ="")
                result = subprocess.run(
                    [man, "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", str(MAN / name)],
                    capture_output=True, text=True, env=env, timeout=60)
                self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_pages_name_the_programs_version(self):
        version = run([TAVRIN, "--version"]).strip()
        for name in PAGES:
            with self.subTest(page=name):
                self.assertEqual(Page(name).version(), version,
                                 f"man/{name}: .TH names another version than tavrin --version")


if __name__ == "__main__":
    unittest.main()
