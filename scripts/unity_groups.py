#!/usr/bin/env python3
"""Finds which test files of each test executable can be compiled together (unity groups).

Usage: scripts/unity_groups.py BUILD_DIR [GROUP_SIZE] [TARGET...]

BUILD_DIR is a tree configured with -DVESTAMO_UNITY_GROUPS=OFF (its compile_commands.json then
has a command for every test file). For each test executable of two or more files, the files are put
into groups of up to GROUP_SIZE (8) in name order, and each group is checked by compiling it as
one file (-fsyntax-only, the target's own flags); a file that clashes with an earlier one of its
group (a helper of the same name in an anonymous namespace, say) moves on to a later group. The
result replaces cmake/unity_groups.txt (or the file UNITY_GROUPS_OUT names): one line per file,
"<target> <group> <path from the repository root>"; with TARGETs, only their lines. Files that
fit no group are not listed and are compiled alone. Rerun after adding test files. A group that
compiles is not yet shown to mean what its files mean alone: run scripts/unity_check.py after
this script, which compares the code of every grouped file with its code alone.
"""
import json, os, re, shlex, subprocess, sys, tempfile

MIN_FILES = 2
# Test executables whose files are compiled alone: some of their cases depend on what earlier
# cases left, and a group changes the order the cases run in. (vestamo_marker_app_tests and
# vestamo_marker_nesting_tests were here until their cases passed under --gtest_shuffle.)
ALONE = set()
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1])
size = int(sys.argv[2]) if len(sys.argv) > 2 else 8
only = set(sys.argv[3:])
out_path = os.environ.get('UNITY_GROUPS_OUT', os.path.join(root, 'cmake', 'unity_groups.txt'))

# The files are named from the root of the tree BUILD_DIR was configured from.
source = root
for line in open(os.path.join(build, 'CMakeCache.txt')):
    if line.startswith('CMAKE_HOME_DIRECTORY:'):
        source = os.path.realpath(line.split('=', 1)[1].strip())
entries = json.load(open(os.path.join(build, 'compile_commands.json')))
targets = {}
for e in entries:
    m = re.search(r'CMakeFiles/([^ ]+?)\.dir/tests/', e['command'])
    if m and '/tests/' in e['file']:
        targets.setdefault(m.group(1), []).append(e)

error_file = re.compile(r'^(/[^:\s]+\.cpp):\d+:\d+: error')
tmp = tempfile.mkdtemp(prefix='unity-groups-')


def check(entry, files):
    """Compiles files as one unit; returns the set of files (after the first) with errors."""
    src = os.path.join(tmp, 'group.cpp')
    with open(src, 'w') as f:
        f.writelines('#include "%s"\n' % p for p in files)
    args = shlex.split(entry['command'])
    i = args.index('-o')
    del args[i:i + 2]
    args[-1] = src
    args += ['-fsyntax-only', '-Wno-subobject-linkage']
    p = subprocess.run(args, cwd=entry['directory'], capture_output=True, text=True)
    if p.returncode == 0:
        return set()
    bad = {m.group(1) for m in map(error_file.match, p.stderr.splitlines()) if m}
    bad = {os.path.realpath(b) for b in bad} & set(files[1:])
    if not bad:
        # An error not placed in a later file: keep only the first file of the group.
        bad = set(files[1:])
    return bad


kept = []
if os.path.exists(out_path) and only:
    kept = [l for l in open(out_path) if l.split()[0] not in only]
lines = []
for target in sorted(targets):
    if (only and target not in only) or target in ALONE:
        continue
    files = sorted(os.path.realpath(e['file']) for e in targets[target])
    if len(files) < MIN_FILES:
        continue
    entry = targets[target][0]
    pool, group_no = files, 0
    while len(pool) > 1:
        deferred = []
        for k in range(0, len(pool), size):
            batch = pool[k:k + size]
            while len(batch) > 1:
                bad = check(entry, batch)
                if not bad:
                    break
                deferred += [b for b in batch if b in bad]
                batch = [b for b in batch if b not in bad]
            if len(batch) > 1:
                group_no += 1
                lines += ['%s %d %s\n' % (target, group_no, os.path.relpath(b, source)) for b in batch]
        if len(deferred) == len(pool):
            break
        # A group's files are compiled in name order (the order CMake gives them), so the
        # check must see them in that order too.
        pool = sorted(deferred)
    grouped = sum(1 for l in lines if l.split()[0] == target)
    print('%s: %d of %d files in %d groups' % (target, grouped, len(files), group_no), flush=True)

with open(out_path, 'w') as f:
    f.write('# Written by scripts/unity_groups.py: test files compiled together, see cmake/Vestamo.cmake.\n')
    f.writelines(sorted([l for l in kept if not l.startswith('#')] + lines))
