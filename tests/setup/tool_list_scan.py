#!/usr/bin/env python3
"""Finds the external programs that the scripts and the CMake tests call and that
scripts/tools.list does not list, so that set-up installs every one of them.

tool_list_scan.py check ROOT   lists each unlisted call as FILE:LINE: PROGRAM; exit 1 if any
tool_list_scan.py selftest     plants calls in a small tree and checks that each is found

Shell scripts (scripts/*.sh, tests/**/*.sh, .ci/run) are read through shfmt's syntax tree, so
quotes, here-documents, case patterns and command substitutions are taken as the shell takes
them. A call is the first word of a simple command (after wrappers such as timeout or
xvfb-run), or the program named in `command -v NAME`. Words built from variables, paths
relative to the project (its own build products and scripts), shell built-ins and the script's
own functions are not programs to install. In tests/**/CMakeLists.txt and tests/**/*.cmake, the
first word after COMMAND in add_test and execute_process is one.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

BUILTINS = {
    ".", ":", "[", "[[", "alias", "bg", "break", "builtin", "caller", "cd", "command", "continue",
    "declare", "echo", "eval", "exec", "exit", "export", "false", "fg", "getopts", "hash", "jobs",
    "kill", "let", "local", "mapfile", "popd", "printf", "pushd", "pwd", "read", "readarray",
    "readonly", "return", "set", "shift", "shopt", "source", "test", "times", "trap", "true",
    "type", "typeset", "ulimit", "umask", "unalias", "unset", "wait",
}
# Programs that run another program given in their arguments: options taking a value, and how
# many plain arguments come before the program.
WRAPPERS = {
    "exec": (set(), 0),
    "nice": ({"-n"}, 0),
    "timeout": ({"-s", "-k", "--signal", "--kill-after"}, 1),
    "xvfb-run": ({"-s", "-n", "-e", "-f", "-p", "-w", "--server-args", "--server-num",
                  "--error-file", "--auth-file", "--xauth-protocol", "--wait"}, 0),
    "flock": ({"-w", "-E", "--timeout", "--conflict-exit-code"}, 1),
    "env": ({"-u", "--unset", "-C", "--chdir"}, 0),
    "chroot": ({"--userspec", "--groups"}, 1),
    "time": (set(), 0),
}
CMAKE_CALL = re.compile(r"\b(?:add_test|execute_process)\s*\((.*?)\)", re.S)
CMAKE_COMMAND = re.compile(r"\bCOMMAND\s+(\"[^\"]*\"|\S+)")


def read_list(path):
    """The commands of tools.list: names on PATH and absolute paths."""
    listed = set()
    with open(path) as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("#") and fields[0] != "-":
                listed.add(fields[0])
    return listed


def literal(word):
    """The text of a word made only of literal parts, else None (it depends on a variable)."""
    text = ""
    for part in word.get("Parts", []):
        kind = part.get("Type")
        if kind == "Lit":
            text += part.get("Value", "")
        elif kind == "SglQuoted":
            text += part.get("Value", "")
        elif kind == "DblQuoted":
            for inner in part.get("Parts", []):
                if inner.get("Type") != "Lit":
                    return None
                text += inner.get("Value", "")
        else:
            return None
    return text


def walk(node, visit):
    if isinstance(node, dict):
        visit(node)
        for value in node.values():
            walk(value, visit)
    elif isinstance(node, list):
        for value in node:
            walk(value, visit)


def called(args):
    """The program a command's words run (None when not known), and the programs it names
    otherwise (command -v NAME)."""
    words = [literal(w) for w in args]
    i = 0
    while i < len(words):
        word = words[i]
        if word is None:
            return None, []
        if word == "command":
            if i + 1 < len(words) and words[i + 1] in ("-v", "-V"):
                return None, [w for w in words[i + 2:] if w]
            i += 1
            continue
        if word in WRAPPERS:
            with_value, positional = WRAPPERS[word]
            i += 1
            while i < len(words):
                w = words[i]
                if w is None:
                    return None, []
                if w.startswith("-"):
                    i += 2 if w in with_value else 1
                elif word == "env" and "=" in w:
                    i += 1
                elif positional > 0:
                    positional -= 1
                    i += 1
                else:
                    break
            continue
        return word, []
    return None, []


def shell_calls(path):
    """(line, program) for every call of an outside program in a shell script."""
    with open(path) as source:
        parsed = subprocess.run(["shfmt", "--to-json", "-ln", "bash"], stdin=source, capture_output=True, text=True)
    if parsed.returncode != 0:
        raise SystemExit(f"{path}: shfmt could not parse it: {parsed.stderr.strip()}")
    tree = json.loads(parsed.stdout)
    functions = set()
    calls = []

    def visit(node):
        kind = node.get("Type")
        if kind == "FuncDecl":
            functions.add(node["Name"]["Value"])
        elif kind == "CallExpr" and node.get("Args"):
            program, named = called(node["Args"])
            line = node["Pos"]["Line"]
            calls.extend((line, n) for n in named)
            if program is not None:
                calls.append((line, program))

    walk(tree, visit)
    return [(line, p) for line, p in calls if p not in functions]


def cmake_calls(path):
    with open(path) as f:
        text = f.read()
    calls = []
    for call in CMAKE_CALL.finditer(text):
        for command in CMAKE_COMMAND.finditer(call.group(1)):
            word = command.group(1).strip('"')
            line = text.count("\n", 0, call.start(1) + command.start(1)) + 1
            if word == "${CMAKE_COMMAND}":
                word = "cmake"
            if not word.startswith("$"):
                calls.append((line, word))
    return calls


def needs_listing(program, listed):
    if program in BUILTINS or not program:
        return False
    if program.startswith("/"):
        if program in listed:
            return False
        directory, name = os.path.split(program)
        return not (directory in ("/bin", "/usr/bin", "/sbin", "/usr/sbin") and name in listed)
    if "/" in program:
        return False  # the project's own scripts and build products
    return program not in listed


def project_files(root):
    for top in ("scripts", "tests", ".ci"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                path = os.path.join(folder, name)
                if name.endswith(".sh") or path == os.path.join(root, ".ci", "run"):
                    yield path, "shell"
                elif top == "tests" and (name == "CMakeLists.txt" or name.endswith(".cmake")):
                    yield path, "cmake"


def unlisted(root):
    listed = read_list(os.path.join(root, "scripts", "tools.list"))
    found = []
    for path, kind in project_files(root):
        calls = shell_calls(path) if kind == "shell" else cmake_calls(path)
        for line, program in calls:
            if needs_listing(program, listed):
                found.append((os.path.relpath(path, root), line, program))
    return found


def check(root):
    found = unlisted(root)
    for path, line, program in found:
        print(f"{path}:{line}: calls {program}, which scripts/tools.list does not list "
              f"(add it with its Debian package and stage, so that set-up installs it)")
    if not found:
        print("every program the scripts and CMake tests call is in scripts/tools.list")
    return 1 if found else 0


# The self-test's tree: each planted call, and around them the forms that are not calls of
# an unlisted program (quoted text, here-documents, case patterns, functions, own files).
FIXTURE = {
    "scripts/tools.list": "cat coreutils base\nxvfb-run xvfb test\n/usr/lib/listed/tool pkg test\n"
                          "- libfoo-dev demo\ntimeout coreutils base\nsh dash base\n",
    "scripts/planted.sh": """#!/usr/bin/env bash
set -euo pipefail
helper() { cat "$@"; }
helper file
echo "usage: a|b; c && d $(cat x)"
case "$1" in
  native) dir=build ;;
  *) plantedcase ;;
esac
cat <<'TEXT'
notacommand here
TEXT
x=$(command -v plantedprobe || true)
xvfb-run -a -s "-screen 0 1x1x24" plantedwrapped --flag
timeout 10 plantedtimeout
"$x" arg
build/tools/own-tool
/usr/lib/listed/tool
/usr/lib/other/plantedpath
cat file | plantedpipe
""",
    "tests/planted/run.sh": "#!/bin/sh\n[ -n \"$DISPLAY\" ] || { echo skipped; exit 77; }\nplantedtest \"$1\"\n",
    "tests/planted/CMakeLists.txt": """add_test(NAME planted.own COMMAND $<TARGET_FILE:own> x)
add_test(NAME planted.shell COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/run.sh" 1)
add_test(NAME planted.cmake
  COMMAND ${CMAKE_COMMAND} -P x.cmake)
add_test(NAME planted.tool COMMAND plantedcmake --version)
""",
}
PLANTED = {"plantedcase", "plantedprobe", "plantedwrapped", "plantedtimeout", "/usr/lib/other/plantedpath",
           "plantedpipe", "plantedtest", "plantedcmake"}


def selftest():
    with tempfile.TemporaryDirectory() as root:
        for name, text in FIXTURE.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        # ${CMAKE_COMMAND} is cmake, which this list lacks: found too.
        found = {program for _, _, program in unlisted(root)}
        expected = PLANTED | {"cmake"}
        if found != expected:
            print(f"FAIL the scan found {sorted(found)}; planted {sorted(expected)}: "
                  f"missed {sorted(expected - found)}, wrongly found {sorted(found - expected)}")
            return 1
        print(f"the scan found each of the {len(expected)} planted calls and nothing else")
        return 0


def main():
    if shutil.which("shfmt") is None:
        message = "shfmt (Debian package shfmt, scripts/setup.sh --test) is not installed"
        if os.environ.get("CI") == "true":
            print(f"FAIL: {message}; under CI set-up must have installed it")
            return 1
        print(f"skipped: {message}")
        return 77
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        return check(sys.argv[2])
    if len(sys.argv) == 2 and sys.argv[1] == "selftest":
        return selftest()
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
