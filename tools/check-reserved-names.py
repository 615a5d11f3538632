#!/usr/bin/env python3
"""Finds names reserved for the C++ implementation in our own sources, as clang-tidy's
bugprone-reserved-identifier would, over the files given, without parsing them.

A name is reserved when it begins with an underscore and an upper-case letter, holds two
underscores in a row anywhere, or begins with an underscore in the global namespace. The check
is stricter than clang-tidy's, which reports only the declarations: every such name outside
comments and literals counts, wherever it appears, except the names the compiler and the system
provide that our code uses (IMPLEMENTATION_NAMES), and those too where a #define or #undef names
them. A name with one leading underscore and a lower-case letter counts in the global namespace:
outside every brace but those of an unnamed namespace or an extern "C" block.

Usage: tools/check-reserved-names.py FILE...     exits 1 on any finding, printing each.
"""
import re
import sys

# Names of the compiler's and the system's that our sources use; anything else reserved is ours.
IMPLEMENTATION_NAMES = re.compile(
    r"_WIN32|_WIN64|_MSC_VER|__cplusplus|__GNUC__|__clang__|__MINGW32__|__MINGW64__|__linux__"
    r"|__FILE__|__LINE__|__func__|__extension__|__attribute__|__int128|__uint128_t|__int128_t"
    r"|__builtin_\w+|__has_\w+|__SANITIZE_\w+__"
)

TOKEN = re.compile(
    r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:[^"\\\n]|\\.)*")
  | (?P<char>(?:u8|[uUL])?'(?:[^'\\\n]|\\.)+')
  | (?P<number>\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*)
  | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<directive>^[ \t]*\#[ \t]*(?:define|undef)[ \t]+(?P<macro>[A-Za-z_][A-Za-z0-9_]*))
  | (?P<open>\{)
  | (?P<close>\})
    """,
    re.VERBOSE | re.DOTALL | re.MULTILINE,
)


def reserved(name, global_scope):
    if "__" in name or re.match(r"_[A-Z]", name):
        return True
    return global_scope and name.startswith("_")


def opens_global_block(text, at):
    """Whether the brace at `at` opens an unnamed namespace or an extern "C" block, whose names are
    still in the global namespace."""
    before = text[max(0, at - 40) : at].rstrip()
    return re.search(r'(\bnamespace|\bextern\s*"C(\+\+)?")$', before) is not None


def check(path):
    text = open(path, encoding="utf-8").read()
    findings = []
    # One entry per open brace: whether the names inside it are still in the global namespace.
    braces = []
    for match in TOKEN.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        if match.group("directive"):
            macro = match.group("macro")
            if reserved(macro, True):
                findings.append(f"{path}:{line}: #define or #undef of the reserved name {macro}")
        elif match.group("name"):
            name = match.group("name")
            if reserved(name, all(braces)) and not IMPLEMENTATION_NAMES.fullmatch(name):
                findings.append(f"{path}:{line}: reserved name {name}")
        elif match.group("open"):
            braces.append(opens_global_block(text, match.start()))
        elif match.group("close") and braces:
            braces.pop()
    return findings


def main(paths):
    if not paths:
        print("check-reserved-names: no files given", file=sys.stderr)
        return 1
    findings = [finding for path in paths for finding in check(path)]
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
