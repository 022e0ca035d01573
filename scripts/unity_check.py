#!/usr/bin/env python3
"""Checks that every unity group of cmake/unity_groups.txt compiles to what its files compile to alone.

Usage: scripts/unity_check.py BUILD_DIR [JOBS] [TARGET...]

BUILD_DIR is a tree configured with -DVESTAMO_UNITY_GROUPS=OFF (its compile_commands.json has a
command for every test file). Each file of a group is compiled to assembly alone, and the group is
compiled to assembly as one file, the way the build includes them; then every function and every
data object a file defines must be the same instructions in the group's assembly as in its own
(local labels renumbered, constants compared by their contents). A file whose code differs in its
group (a call that picks another file's helper of the same name, a macro of another file that
changes a constant) is taken out of the group; the groups left are written back. Files compiled
alone are not listed. The check compiles without the sanitizers and without debug information,
which change neither what a name refers to nor which constant a line uses, so it takes about half
a build of the test files. Rerun after changing a grouped test file or the grouping.
"""
import concurrent.futures, hashlib, json, os, re, shlex, subprocess, sys, tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1])
jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 2
only = set(sys.argv[3:])
groups_path = os.environ.get('UNITY_GROUPS_OUT', os.path.join(root, 'cmake', 'unity_groups.txt'))

source = root
for line in open(os.path.join(build, 'CMakeCache.txt')):
    if line.startswith('CMAKE_HOME_DIRECTORY:'):
        source = os.path.realpath(line.split('=', 1)[1].strip())
commands = {os.path.realpath(e['file']): e for e in json.load(open(os.path.join(build, 'compile_commands.json')))}

header = []
groups = {}
for line in open(groups_path):
    if line.startswith('#'):
        header.append(line)
        continue
    target, number, path = line.split()
    groups.setdefault((target, int(number)), []).append(path)

tmp = tempfile.mkdtemp(prefix='unity-check-')
DROP = ('-fsanitize=address,undefined', '-fno-sanitize-recover=undefined', '-fno-omit-frame-pointer',
        '-Werror', '-Winvalid-pch', '-g')


def assemble(entry, files, out):
    """Compiles files as one unit (each #included, as the build does) to assembly in out."""
    src = out + '.cpp'
    with open(src, 'w') as f:
        f.writelines('#include "%s"\n' % p for p in files)
    args = [a for a in shlex.split(entry['command']) if a not in DROP]
    i = args.index('-o')
    args[i + 1] = out
    args[-1] = src
    args[args.index('-c')] = '-S'
    args += ['-O0', '-g0', '-Wno-subobject-linkage', '-w']
    p = subprocess.run(args, cwd=entry['directory'], capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError('%s: %s' % (' '.join(files), p.stderr[-2000:]))
    return out


# Local labels, and the constants the compiler makes: strings (.LC5) and the initial values of
# local aggregates (C.154.0), numbered through the unit.
label = re.compile(r'\.L[A-Za-z_]*\d+\b|\bC\.\d+\.\d+\b')
constant = re.compile(r'\.LC\d+\b|\bC\.\d+\.\d+\b')
data = re.compile(r'^\t\.(string|ascii|byte|value|word|long|quad|octa|zero|float|double)\b')
UNWIND = {'_Unwind_Resume', '_Unwind_Resume@PLT', '__cxa_end_cleanup', '__cxa_end_cleanup@PLT'}
symbol_start = re.compile(r'^\s*\.type\s+([^,]+),\s*@(function|object)')
# Unnamed types (an enum of constants) are numbered through the unit: 9._anon_22 alone may be
# 10._anon_208 in the group. Their names are left out of the comparison.
anon = re.compile(r'(\d+\.)?_anon_\d+')


def definitions(path):
    """Every function and data object of the assembly file: name -> normalised body."""
    lines = open(path).read().splitlines()
    # Constants the code refers to by local labels (.LC5: .string "...") are named by their contents.
    constants, current = {}, None
    for ln in lines:
        m = re.match(r'^(\.LC\d+|C\.\d+\.\d+):', ln)
        if m:
            current = m.group(1)
            constants[current] = []
        elif current and data.match(ln):
            constants[current].append(ln.strip())
        elif not ln.startswith('\t.align') and not ln.startswith('\t.p2align'):
            current = None
    # A constant may hold the addresses of others (a table of strings): those by their contents too.
    named = {}

    def resolve(k, depth=0):
        if k not in named:
            inner = lambda mm: resolve(mm.group(0), depth + 1) if mm.group(0) in constants and depth < 8 else mm.group(0)
            text = '\n'.join(constant.sub(inner, v) for v in constants[k])
            named[k] = 'K' + hashlib.sha1(text.encode()).hexdigest()[:16]
        return named[k]
    for k, v in constants.items():
        if v:
            resolve(k)
    out = {}
    i = 0
    while i < len(lines):
        m = symbol_start.match(lines[i])
        if not m:
            i += 1
            continue
        name, kind = m.group(1).strip(), m.group(2)
        body, j = [], i + 1
        while j < len(lines) and not re.match(r'^\s*\.size\s+%s,' % re.escape(name), lines[j]):
            body.append(lines[j])
            j += 1
        if kind == 'function':
            # What the code refers to: the functions and variables it names, the constants it
            # loads and the numbers in its instructions. The shape of the code around them may
            # change with what the unit knows of its callees (a call known not to throw needs no
            # clean-up path), what it refers to may not.
            refs = set()
            for b in body:
                if b.startswith('\t.') or b.endswith(':'):
                    continue
                b = label.sub(lambda mm: named.get(mm.group(0), ''), b)
                if re.search(r'%[re]sp\b', b) and re.match(r'\t(sub|add)[lq]\b', b):
                    continue
                parts = b.split(None, 1)
                operands = re.sub(r'%\w+', '', parts[1]) if len(parts) > 1 else ''
                refs.update(t for t in re.findall(r'[A-Za-z_][\w.$]*(?:@\w+)?|\$-?\d+', operands) if t not in UNWIND)
            out[anon.sub('ANON', name)] = ' '.join(sorted(anon.sub('ANON', r) for r in refs))
        else:
            local = {}

            def rename(mm):
                t = mm.group(0)
                if t in named:
                    return named[t]
                return local.setdefault(t, '.L#%d' % len(local))
            out[anon.sub('ANON', name)] = '\n'.join(anon.sub('ANON', label.sub(rename, b)) for b in body)
        i = j + 1
    return out


def skipped(name):
    # The static initialisers are one function per unit (their calls are each file's own).
    # Instantiations for unnamed types cannot be told apart by name (see anon above).
    return 'ANON' in name or re.match(r'C\.\d+\.\d+$', name) or name.startswith('_GLOBAL__sub_I_') or name.startswith('_Z41__static_initialization_and_destruction')


def check_group(key):
    target, number = key
    files = [os.path.join(source, p) for p in groups[key]]
    entry = commands[os.path.realpath(files[0])]
    stem = os.path.join(tmp, '%s_%d' % (target, number))
    try:
        whole = definitions(assemble(entry, files, stem + '.s'))
    except RuntimeError as error:
        # The group no longer compiles (a file gained a name another file has): its files go
        # back to being compiled alone, and unity_groups.py can group them anew.
        print(error, file=sys.stderr)
        return key, [(p, ['the group does not compile']) for p in groups[key][1:]]
    bad = []
    for k, f in enumerate(files):
        alone = definitions(assemble(commands[os.path.realpath(f)], [f], '%s_%d.s' % (stem, k)))
        # A function the group does not emit is an inline one it has no use for (or emits
        # under its other constructor name): only what both define is compared.
        diff = [n for n, body in alone.items() if not skipped(n) and n in whole and whole[n] != body]
        if diff:
            bad.append((groups[key][k], diff[:3]))
    return key, bad


keys = [k for k in sorted(groups) if not only or k[0] in only]
changed = 0
while keys:
    # A group that lost a file is checked again without it.
    again = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for key, bad in pool.map(check_group, keys):
            status = 'ok' if not bad else 'DIFFERS: ' + '; '.join('%s (%s)' % (p, ', '.join(n)) for p, n in bad)
            print('%s group %d (%d files): %s' % (key[0], key[1], len(groups[key]), status), flush=True)
            if bad:
                changed += 1
                groups[key] = [p for p in groups[key] if p not in {b for b, _ in bad}]
                if len(groups[key]) > 1:
                    again.append(key)
    keys = again

lines = []
for key in sorted(groups):
    if len(groups[key]) > 1:
        lines += ['%s %d %s\n' % (key[0], key[1], p) for p in groups[key]]
with open(groups_path, 'w') as f:
    f.writelines(header + sorted(lines))
print('%d groups changed' % changed)
