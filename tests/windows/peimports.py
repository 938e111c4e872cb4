"""What a 32-bit Windows program asks of the system before it runs: the functions it imports
(directly and delay-loaded), the subsystem version its header names, and whether it still carries
symbols or debug sections. Read from the file the way the loader reads it; anything that reaches
past the file raises PeError.

    peimports.py list PROGRAM              its imports, one DLL!Function a line (DLL!#ordinal)
    peimports.py check PROGRAM LIST        its imports are exactly those in LIST, and its header
                                           lets Windows XP load it
    peimports.py stripped PROGRAM          no symbol table and no debug sections
"""

import struct
import sys

# Windows XP is Windows NT 5.1: its loader refuses a program whose header asks for a later one.
XP_VERSION = (5, 1)
I386 = 0x14C
PE32 = 0x10B
IMPORT_DIRECTORY, DELAY_IMPORT_DIRECTORY = 1, 13


class PeError(Exception):
    pass


def _take(data, offset, size, what):
    if offset < 0 or size < 0 or offset + size > len(data):
        raise PeError(f"{what} ({size} bytes at {offset:#x}) reaches past the file ({len(data)} bytes)")
    return data[offset:offset + size]


def _unpack(fmt, data, offset, what):
    return struct.unpack(fmt, _take(data, offset, struct.calcsize(fmt), what))


class Program:
    def __init__(self, data):
        self.data = data
        if _take(data, 0, 2, "DOS header") != b"MZ":
            raise PeError("no MZ signature")
        pe, = _unpack("<I", data, 0x3C, "DOS header")
        if _take(data, pe, 4, "PE signature") != b"PE\0\0":
            raise PeError("no PE signature where the DOS header points")
        (self.machine, sections, _, self.symbol_table, self.symbol_count, optional_size,
         _) = _unpack("<HHIIIHH", data, pe + 4, "file header")
        if self.machine != I386:
            raise PeError(f"machine {self.machine:#x} is not i386")
        optional = pe + 24
        magic, = _unpack("<H", data, optional, "optional header")
        if magic != PE32:
            raise PeError(f"optional header magic {magic:#x} is not PE32's")
        self.image_base, = _unpack("<I", data, optional + 28, "optional header")
        self.os_version = _unpack("<HH", data, optional + 40, "optional header")
        self.subsystem_version = _unpack("<HH", data, optional + 48, "optional header")
        self.subsystem, = _unpack("<H", data, optional + 68, "optional header")
        directory_count, = _unpack("<I", data, optional + 92, "optional header")
        if 96 + 8 * directory_count > optional_size:
            raise PeError("the data directories run past the optional header")
        self.directories = [_unpack("<II", data, optional + 96 + 8 * i, "data directories")
                            for i in range(directory_count)]
        self.sections = []
        for i in range(sections):
            name, virtual_size, address, raw_size, raw_offset = _unpack(
                "<8sIIII", data, optional + optional_size + 40 * i, "section table")
            self.sections.append((self._section_name(name), address, max(virtual_size, raw_size), raw_size,
                                  raw_offset))

    def _section_name(self, raw):
        name = raw.rstrip(b"\0").decode("latin-1")
        # Names longer than eight bytes live in the string table after the symbols, as "/offset".
        if name.startswith("/") and name[1:].isdigit():
            strings = self.symbol_table + 18 * self.symbol_count
            at = strings + int(name[1:])
            end = self.data.find(b"\0", at)
            if self.symbol_table == 0 or end < 0:
                raise PeError(f"section name {name} points into a string table the file lacks")
            name = self.data[at:end].decode("latin-1")
        return name

    def offset(self, rva, size, what):
        """The file offset of size bytes at the relative virtual address rva."""
        for name, address, span, raw_size, raw_offset in self.sections:
            if address <= rva and rva + size <= address + min(span, raw_size):
                return raw_offset + rva - address
        raise PeError(f"{what} at RVA {rva:#x} lies in no section's file data")

    def _string(self, rva, what):
        at = self.offset(rva, 1, what)
        end = self.data.find(b"\0", at)
        if end < 0:
            raise PeError(f"{what} at RVA {rva:#x} runs past the file")
        return self.data[at:end].decode("latin-1")

    def _thunks(self, dll, rva, rebase=0):
        names = []
        while True:
            thunk, = _unpack("<I", self.data, self.offset(rva, 4, f"{dll}'s name table"), f"{dll}'s name table")
            if thunk == 0:
                return names
            if thunk & 0x80000000:
                names.append(f"#{thunk & 0xFFFF}")
            else:
                names.append(self._string(thunk - rebase + 2, f"a name {dll} is asked for"))
            rva += 4

    def imports(self):
        """Every DLL!Function the program's import tables name, the DLL in capitals and without .DLL."""
        found = set()

        def add(dll, names):
            base = dll.upper()
            if base.endswith(".DLL"):
                base = base[:-4]
            found.update(f"{base}!{name}" for name in names)

        if len(self.directories) > IMPORT_DIRECTORY and self.directories[IMPORT_DIRECTORY][0]:
            at = self.directories[IMPORT_DIRECTORY][0]
            while True:
                lookup, _, _, name, first = _unpack("<IIIII", self.data, self.offset(at, 20, "import directory"),
                                                    "import directory")
                if not (lookup or name or first):
                    break
                dll = self._string(name, "an imported DLL's name")
                add(dll, self._thunks(dll, lookup or first))
                at += 20
        if len(self.directories) > DELAY_IMPORT_DIRECTORY and self.directories[DELAY_IMPORT_DIRECTORY][0]:
            at = self.directories[DELAY_IMPORT_DIRECTORY][0]
            while True:
                attributes, name, _, _, table, _, _, _ = _unpack(
                    "<8I", self.data, self.offset(at, 32, "delay import directory"), "delay import directory")
                if not (name or table):
                    break
                # Old-style entries hold addresses, not addresses relative to the image.
                rebase = 0 if attributes & 1 else self.image_base
                dll = self._string(name - rebase, "a delay-loaded DLL's name")
                add(dll, self._thunks(dll, table - rebase, rebase))
                at += 32
        return sorted(found)

    def debug_sections(self):
        return [name for name, *_ in self.sections if name.startswith(".debug") or name.startswith(".zdebug")]


def read_list(path):
    """A list file: one DLL!Function a line; blank lines and lines starting with # are left out."""
    with open(path, encoding="utf-8") as f:
        entries = [line.strip() for line in f]
    return sorted({e for e in entries if e and not e.startswith("#")})


def check(program, path, list_path):
    problems = []
    expected = read_list(list_path)
    imported = program.imports()
    new = [i for i in imported if i not in expected]
    gone = [e for e in expected if e not in imported]
    if new:
        problems.append(f"{path} imports what {list_path} does not list (add each only once you know that "
                        "Windows XP exports it):\n  " + "\n  ".join(new))
    if gone:
        problems.append(f"{list_path} lists what {path} no longer imports (take it off the list):\n  "
                        + "\n  ".join(gone))
    for what, version in (("subsystem", program.subsystem_version), ("operating system", program.os_version)):
        if version > XP_VERSION:
            problems.append(f"{path}'s header asks for {what} version {version[0]}.{version[1]}, "
                            f"above Windows XP's {XP_VERSION[0]}.{XP_VERSION[1]}")
    return problems


def stripped(program, path):
    problems = []
    if program.symbol_table or program.symbol_count:
        problems.append(f"{path} carries a symbol table of {program.symbol_count} entries")
    if program.debug_sections():
        problems.append(f"{path} carries debug sections: {' '.join(program.debug_sections())}")
    return problems


def main(argv):
    usage = "usage: peimports.py list PROGRAM | check PROGRAM LIST | stripped PROGRAM"
    if len(argv) < 3 or (argv[1], len(argv)) not in (("list", 3), ("check", 4), ("stripped", 3)):
        print(usage, file=sys.stderr)
        return 2
    path = argv[2]
    try:
        with open(path, "rb") as f:
            program = Program(f.read())
        if argv[1] == "list":
            print("\n".join(program.imports()))
            return 0
        problems = check(program, path, argv[3]) if argv[1] == "check" else stripped(program, path)
    except (OSError, PeError) as e:
        print(f"{path}: {e}", file=sys.stderr)
        return 1
    for p in problems:
        print(p, file=sys.stderr)
    if not problems:
        print("ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
