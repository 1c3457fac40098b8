#!/usr/bin/python3
"""Compares the code of every function that holds a fused multiply-add in two builds of one
static library (scripts/check-fused-code.sh): the same instructions, once addresses and symbol
offsets are set aside, round the same. Exits 1 when one differs or is only in one build.
usage: fused-functions.py OBJDUMP LIBRARY_A LIBRARY_B"""
import re, subprocess, sys, collections

FMA = re.compile(r'\bv?f(n?m(add|sub)|maddsub|msubadd)\d*[ps][sd]\b')

def functions(objdump, lib):
    # A library objdump cannot read must not pass as one without fused code.
    out = subprocess.run([objdump, '-d', '--no-show-raw-insn', '-w', lib], capture_output=True, text=True,
                         check=True).stdout
    funcs = collections.defaultdict(list)
    bodies = []
    name = None
    for line in out.split('\n'):
        m = re.match(r'^[0-9a-f]+ <(.+)>:$', line)
        if m:
            name = m.group(1)
            bodies.append((name, []))
            continue
        if name is None or not line.strip() or line.startswith('Disassembly') or 'file format' in line:
            continue
        m = re.match(r'^\s*[0-9a-f]+:\s*(.*)$', line)
        if not m:
            continue
        ins = m.group(1)
        ins = re.sub(r'<[^>]*>', '', ins)           # symbolic targets
        ins = re.sub(r'\b(call|jmp|j[a-z]+)\s+[0-9a-fx]+', r'\1', ins)  # branch addresses
        ins = re.sub(r'#.*$', '', ins).strip()
        bodies[-1][1].append(ins)
    for n, body in bodies:
        funcs[n].append(tuple(body))
    return {n: sorted(v) for n, v in funcs.items()}

objdump, a, b = sys.argv[1:4]
fa, fb = functions(objdump, a), functions(objdump, b)
fused_a = {n for n, body in fa.items() if any(FMA.search(i) for one in body for i in one)}
fused_b = {n for n, body in fb.items() if any(FMA.search(i) for one in body for i in one)}
same = differ = 0
for n in sorted(fused_a | fused_b):
    if n in fa and n in fb and fa[n] == fb[n]:
        same += 1
        continue
    differ += 1
    print('DIFFERS %s (a: %s insns, b: %s insns)' % (n, sum(map(len, fa.get(n, []))), sum(map(len, fb.get(n, [])))))
print('functions with fused multiply-adds: %d in a, %d in b; identical %d, different %d'
      % (len(fused_a), len(fused_b), same, differ))
sys.exit(1 if differ else 0)
