#!/usr/bin/env python3
"""web/asyncify_list.py on a small program built with Emscripten: which functions it lists as never
waiting, with a library given as closed and without.

    asyncify_list_test.py ASYNCIFY_LIST.py

The program waits in one import (host_wait). One function of the table waits; another of the same
type does not; a third of another type does not; the library's own table has functions of the
waiting type, and its indirect call reaches only them.
"""
import importlib.util
import os
import subprocess
import sys
import tempfile

PROGRAM = r'''
extern void host_wait(void);
typedef int (*proc)(int, int);
typedef void (*note)(int);
int lib_apply(int i);
__attribute__((noinline)) int waits_directly(int a, int b) { host_wait(); return a + b; }
__attribute__((noinline)) int subtracts(int a, int b) { return a - b; }
volatile int sink;
__attribute__((noinline)) void notes(int x) { sink = x; }
proc volatile procs[2] = {waits_directly, subtracts};
note volatile notes_table[1] = {notes};
__attribute__((noinline)) int calls_a_proc(int i) { return procs[i & 1](1, 2); }
__attribute__((noinline)) void calls_a_note(int i) { notes_table[i & 0](3); }
__attribute__((noinline)) int calls_subtracts(void) { return subtracts(1, 2); }
__attribute__((noinline)) int calls_calls_a_proc(int i) { return calls_a_proc(i); }
int main(int argc, char** argv) {
    (void)argv;
    calls_a_note(argc);
    return calls_subtracts() + calls_calls_a_proc(argc) + lib_apply(argc);
}
'''

LIBRARY = r'''
typedef int (*lib_proc)(int, int);
__attribute__((noinline)) int lib_mul(int a, int b) { return a * b; }
__attribute__((noinline)) int lib_div(int a, int b) { return b ? a / b : 0; }
lib_proc volatile lib_table[2] = {lib_mul, lib_div};
__attribute__((noinline)) int lib_apply(int i) { return lib_table[i & 1](6, 3); }
'''

# function: (waits with the library closed, waits with it open)
CASES = {
    'waits_directly': (True, True),         # calls the import
    'calls_a_proc': (True, True),           # an indirect call of the type waits_directly has
    'calls_calls_a_proc': (True, True),     # calls one that waits
    'main': (True, True),
    'subtracts': (False, False),            # the waiting type, but waits for nothing itself
    'calls_subtracts': (False, False),      # a direct call of one that does not wait
    'notes': (False, False),
    'calls_a_note': (False, False),         # an indirect call of a type no waiting function has
    'lib_mul': (False, False),
    'lib_apply': (False, True),             # the waiting type: closed, it reaches only lib_mul, lib_div
}


def run(*cmd, cwd):
    done = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True,
                          env={**os.environ, 'NODE_PATH': os.environ.get('NODE_PATH', '/usr/share/nodejs')})
    if done.returncode != 0:
        sys.exit(f'{" ".join(cmd)} failed:\n{done.stdout}{done.stderr}')
    return done


def main():
    tool = os.path.abspath(sys.argv[1])
    found = importlib.util.spec_from_file_location('asyncify_list', tool)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    failures = 0
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, 'prog.c'), 'w') as f:
            f.write(PROGRAM)
        with open(os.path.join(d, 'lib.c'), 'w') as f:
            f.write(LIBRARY)
        # -O1: no optimiser after the link, so every function stays what the source says.
        run('emcc', '-O1', '-c', 'lib.c', '-o', 'lib.o', cwd=d)
        run('emar', 'rcs', 'liblib.a', 'lib.o', cwd=d)
        run('emcc', '-O1', 'prog.c', 'liblib.a', '--profiling-funcs', '-sERROR_ON_UNDEFINED_SYMBOLS=0',
            '-o', 'prog.js', cwd=d)
        for closed, column in ((True, 0), (False, 1)):
            extra = ['--closed', os.path.join(d, 'liblib.a')] if closed else []
            out = os.path.join(d, 'never.txt')
            run(sys.executable, tool, 'prog.wasm', out, 'host_wait', '--nm', 'emnm', *extra, cwd=d)
            with open(out) as f:
                patterns = [line.strip() for line in f if line.strip()]
            for name, expected in CASES.items():
                waits = expected[column]
                listed = any(module.wildcard(p, name) for p in patterns)
                ok = listed != waits
                what = 'closed' if closed else 'open'
                print(f'{"ok" if ok else "FAILED"}: library {what}: {name} '
                      f'{"waits" if waits else "never waits"} (listed: {listed})')
                failures += not ok
    if failures:
        sys.exit(f'{failures} case(s) failed')


if __name__ == '__main__':
    main()
