#!/usr/bin/env python3
"""Lists the functions of a linked WebAssembly module that can never be on the stack while the
program waits for the browser, as patterns for Asyncify's remove-list (-sASYNCIFY_REMOVE):
Asyncify leaves them as they are. Without the list it instruments nearly every function, since
any indirect call looks to it as if it could reach a wait.

    asyncify_list.py MODULE.wasm OUT.txt IMPORT... [--closed ARCHIVE[,ARCHIVE...]]... [--nm NM]

MODULE.wasm is the program linked exactly as for Asyncify but without it, and with its function
names (--profiling-funcs): the module Asyncify itself is given. IMPORT... are the imports that
wait (module.name, or name for env.name; '*' matches any run of characters). A function waits
when it calls an import that waits or a function that waits, or makes an indirect call through a
type that a waiting function of the table has: a call_indirect reaches only the table's
functions of its own type (the engine checks the type before the call). Emscripten's invoke_*
imports (setjmp) count as indirect calls. A library given with --closed (its archives, read with
nm) is one whose indirect calls reach only its own functions: it is handed no pointer to a
function of the program (FreeType, the C library).

A pattern is a start of a function's name (3 characters or more) followed by '*', with the
brackets it leaves open closed, so that Asyncify reads it as one item of its comma-separated
list; a pattern is written only when it matches no function that waits, nor any name of the
functions made after this module (by the optimiser and by Asyncify itself).
"""
import argparse
import bisect
import os
import re
import subprocess
import sys


class Reader:
    def __init__(self, data, pos=0, end=None):
        self.data = data
        self.pos = pos
        self.end = len(data) if end is None else end

    def byte(self):
        b = self.data[self.pos]
        self.pos += 1
        return b

    def u32(self):
        result = shift = 0
        while True:
            b = self.byte()
            result |= (b & 0x7F) << shift
            shift += 7
            if b < 0x80:
                return result

    def s(self):
        result = shift = 0
        while True:
            b = self.byte()
            result |= (b & 0x7F) << shift
            shift += 7
            if b < 0x80:
                if b & 0x40:
                    result -= 1 << shift
                return result

    def name(self):
        n = self.u32()
        text = self.data[self.pos:self.pos + n].decode('utf-8', 'replace')
        self.pos += n
        return text

    def limits(self):
        flags = self.byte()
        self.u32()
        if flags & 1:
            self.u32()


def fail(what):
    sys.exit(f'asyncify_list: {what}')


# Opcodes by the immediates that follow them (the instructions Emscripten's code uses: the core
# set, sign extension, saturating truncation, bulk memory and reference types).
NO_IMMEDIATE = set(range(0x45, 0xC5)) | {0x00, 0x01, 0x05, 0x0B, 0x0F, 0x1A, 0x1B, 0xD1}
ONE_U32 = {0x0C, 0x0D, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0xD2}
MEMARG = set(range(0x28, 0x3F))


def scan_body(r, calls, indirect):
    """Reads one function body, adding its direct callees and indirect call types."""
    for _ in range(r.u32()):
        r.u32()
        r.byte()
    while r.pos < r.end:
        op = r.byte()
        if op in NO_IMMEDIATE:
            continue
        if op in ONE_U32:
            r.u32()
        elif op in MEMARG:
            r.u32()
            r.u32()
        elif op in (0x02, 0x03, 0x04):
            r.s()
        elif op == 0x0E:
            for _ in range(r.u32() + 1):
                r.u32()
        elif op in (0x10, 0x12):
            calls.add(r.u32())
        elif op in (0x11, 0x13):
            indirect.add(r.u32())
            r.u32()
        elif op == 0x1C:
            for _ in range(r.u32()):
                r.byte()
        elif op in (0x3F, 0x40):
            r.byte()
        elif op == 0x41:
            r.s()
        elif op == 0x42:
            r.s()
        elif op == 0x43:
            r.pos += 4
        elif op == 0x44:
            r.pos += 8
        elif op == 0xD0:
            r.byte()
        elif op == 0xFC:
            sub = r.u32()
            if sub <= 7:
                pass
            elif sub == 8:
                r.u32()
                r.byte()
            elif sub == 10:
                r.byte()
                r.byte()
            elif sub == 11:
                r.byte()
            elif sub in (9, 13, 15, 16, 17):
                r.u32()
            elif sub in (12, 14):
                r.u32()
                r.u32()
            else:
                fail(f'unknown instruction 0xFC {sub} at byte {r.pos}')
        else:
            fail(f'unknown instruction 0x{op:02X} at byte {r.pos}')


def read_module(data):
    if data[:8] != b'\0asm\1\0\0\0':
        fail('not a WebAssembly module')
    r = Reader(data, 8)
    types = []           # type index -> signature, for comparing types
    func_types = []      # function index -> type index (imports first)
    imports = {}         # function index -> "module.name"
    table = set()        # functions in the table
    bodies = []
    names = {}
    while r.pos < len(data):
        section = r.byte()
        size = r.u32()
        end = r.pos + size
        s = Reader(data, r.pos, end)
        if section == 1:
            for _ in range(s.u32()):
                if s.byte() != 0x60:
                    fail('a type that is not a function type')
                params = bytes(s.byte() for _ in range(s.u32()))
                results = bytes(s.byte() for _ in range(s.u32()))
                types.append((params, results))
        elif section == 2:
            for _ in range(s.u32()):
                module, field = s.name(), s.name()
                kind = s.byte()
                if kind == 0:
                    imports[len(func_types)] = f'{module}.{field}'
                    func_types.append(s.u32())
                elif kind == 1:
                    s.byte()
                    s.limits()
                elif kind == 2:
                    s.limits()
                elif kind == 3:
                    s.byte()
                    s.byte()
                else:
                    fail(f'unknown import kind {kind}')
        elif section == 3:
            for _ in range(s.u32()):
                func_types.append(s.u32())
        elif section == 9:
            for _ in range(s.u32()):
                flags = s.u32()
                if flags not in (0, 2):
                    fail(f'an element segment of form {flags}')
                if flags == 2:
                    s.u32()
                while s.byte() != 0x0B:  # the offset expression
                    pass
                if flags == 2:
                    s.byte()
                for _ in range(s.u32()):
                    table.add(s.u32())
        elif section == 10:
            first = len(func_types) - s.u32()
            i = first
            while s.pos < end:
                n = s.u32()
                bodies.append((i, s.pos, s.pos + n))
                s.pos += n
                i += 1
        elif section == 0:
            if s.name() == 'name':
                while s.pos < end:
                    kind = s.byte()
                    n = s.u32()
                    sub_end = s.pos + n
                    if kind == 1:
                        for _ in range(s.u32()):
                            index = s.u32()
                            names[index] = s.name()
                    s.pos = sub_end
        r.pos = end
    if not names:
        fail('the module has no function names (link it with --profiling-funcs)')
    return types, func_types, imports, table, bodies, names


def wildcard(pattern, text):
    """Binaryen's match: '*' is any run of characters, every other character itself."""
    return re.fullmatch('.*'.join(re.escape(p) for p in pattern.split('*')), text, re.S) is not None


CLOSE = {'(': ')', '<': '>', '[': ']', '{': '}'}


def pattern_for(prefix):
    """The pattern of the names that start with prefix: prefix, then anything, then each
    bracket prefix leaves open closed (so that the pattern is one item of Asyncify's list), with
    anything after each."""
    stack = []
    for c in prefix:
        if c in CLOSE:
            stack.append(CLOSE[c])
        elif c in CLOSE.values():
            if not stack or stack.pop() != c:
                return None
    return prefix + '*' + ''.join(c + '*' for c in reversed(stack))


def matches_any(pattern, waiting_names):
    literal = pattern.split('*', 1)[0]
    lo = bisect.bisect_left(waiting_names, literal)
    for w in waiting_names[lo:]:
        if not w.startswith(literal):
            break
        if wildcard(pattern, w):
            return True
    return False


# The starts of the names of functions that are made after the module the list is made from:
# by the optimiser ("byn"), by Asyncify itself, and the table's entry points for JavaScript.
MADE_LATER = ('byn', 'asyncify_', 'dynCall_')


def shortest_pattern(name, waiting_names):
    """The shortest pattern (from a start of name of 3 characters or more) that matches name
    and no function that waits, nor any that is made later; None when there is none."""
    if ',' in name[:3]:
        return None
    for n in range(3, len(name) + 1):
        if name[n - 1] == ',':
            continue
        pattern = pattern_for(name[:n])
        if pattern is None or not wildcard(pattern, name):
            continue
        literal = pattern.split('*', 1)[0]
        if any(literal.startswith(r) or r.startswith(literal) for r in MADE_LATER):
            continue
        if not matches_any(pattern, waiting_names):
            return pattern
    return None


def defined_functions(nm, archives):
    """The functions the archives define (nm's text symbols, weak ones too)."""
    out = subprocess.run([nm, '--defined-only', *archives], check=True, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in ('t', 'T', 'w', 'W'):
            yield fields[2]


def main():
    parser = argparse.ArgumentParser(description='Lists the functions that never wait, for Asyncify.')
    parser.add_argument('module', help='the program linked without Asyncify, with function names')
    parser.add_argument('out', help='the list to write, one pattern a line')
    parser.add_argument('imports', nargs='+', help='the imports that wait (module.name, or name for env.name; * a wildcard)')
    parser.add_argument('--closed', action='append', default=[], metavar='ARCHIVE[,ARCHIVE...]',
                        help='a library (its archives; those that do not exist are skipped) whose '
                             'indirect calls reach only its own functions: it is handed no pointer '
                             'to a function of the program')
    parser.add_argument('--nm', default='llvm-nm', help='the nm that reads the archives')
    args = parser.parse_args()
    with open(args.module, 'rb') as f:
        data = f.read()
    types, func_types, imports, table, bodies, names = read_module(data)

    calls = {}
    indirect = {}
    for index, start, end in bodies:
        c, t = set(), set()
        scan_body(Reader(data, start, end), c, t)
        calls[index] = c
        indirect[index] = t

    # The closed libraries, by function index: a function of one is in that library's group.
    group = {}
    by_name = {}
    for index, name in names.items():
        by_name.setdefault(name, []).append(index)
    for g, archives in enumerate(args.closed, 1):
        found = [a for a in archives.split(',') if os.path.isfile(a)]
        if not found:
            fail(f'none of the archives {archives} exists')
        for symbol in defined_functions(args.nm, found):
            for index in by_name.get(symbol, ()):
                group[index] = g

    callers = {}
    for index in calls:
        for callee in calls[index]:
            callers.setdefault(callee, set()).add(index)
    # Callers of indirect calls, by the signature they call through (types compare by
    # signature: the engine's check does the same). Emscripten's invoke_* imports (setjmp and
    # longjmp) call the table function their first argument names, with the others.
    indirect_callers = {}
    for index in indirect:
        for t in indirect[index]:
            indirect_callers.setdefault(types[t], set()).add(index)
    for i in imports:
        if names.get(i, '').startswith('invoke_') or imports[i].split('.', 1)[1].startswith('invoke_'):
            params, results = types[func_types[i]]
            for caller in callers.get(i, ()):
                indirect_callers.setdefault((params[1:], results), set()).add(caller)
    # An import by its own name, or by the name the name section gives it (Emscripten shortens
    # the import names of an optimised module; the name section keeps the C name).
    def import_names(index):
        name = names.get(index, '')
        yield imports[index]
        yield 'env.' + name
        if name.startswith('__wasi_'):
            yield 'wasi_snapshot_preview1.' + name[len('__wasi_'):]

    patterns = [p if '.' in p else 'env.' + p for p in args.imports]
    waits = {i for i in imports if any(wildcard(p, n) for p in patterns for n in import_names(i))}
    if not waits:
        fail('no import of the module waits: the list of imports names none of them')
    work = list(waits)
    while work:
        f = work.pop()
        reached = set(callers.get(f, ()))
        if f in table:
            reached |= {g for g in indirect_callers.get(types[func_types[f]], ())
                        if g not in group or group[g] == group.get(f)}
        for g in reached:
            if g not in waits:
                waits.add(g)
                work.append(g)

    waiting_names = sorted(names[i] for i in waits if i in names)
    listed = set()
    for index, _, _ in bodies:
        name = names.get(index)
        if not name or index in waits or '\n' in name:
            continue
        pattern = shortest_pattern(name, waiting_names)
        if pattern is not None:
            listed.add(pattern)
    with open(args.out, 'w') as f:
        f.write('\n'.join(sorted(listed)) + '\n')
    print(f'asyncify_list: {len(waits - imports.keys())} of {len(bodies)} functions can wait; '
          f'{len(listed)} patterns for those that never do', file=sys.stderr)


if __name__ == '__main__':
    main()
