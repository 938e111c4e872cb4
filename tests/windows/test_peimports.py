"""The import reader that the programs' import lists are held to, read against binutils' own reading
of the same files, and on files cut short or pointing out of bounds."""

import re
import struct
import subprocess
import sys
import unittest

import peimports as pe

OBJDUMP = None
PROGRAMS = []


def objdump_imports(path):
    """DLL!Function for every name objdump -p lists under an import table's DLL."""
    found, dll = set(), None
    for line in subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True, check=True).stdout.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = re.sub(r"\.DLL$", "", named.group(1).upper())
            continue
        entry = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\S+)\s*$", line)
        if dll and entry:
            found.add(f"{dll}!{entry.group(1)}")
        elif line[:1].isalpha():
            dll = None  # the heading of the next table
    return sorted(found)


class AgreesWithObjdump(unittest.TestCase):
    def test_every_program_reads_as_objdump_reads_it(self):
        for path in PROGRAMS:
            with self.subTest(path=path):
                with open(path, "rb") as f:
                    ours = pe.Program(f.read()).imports()
                self.assertGreater(len(ours), 50)
                self.assertEqual(ours, objdump_imports(path))


class DamagedFiles(unittest.TestCase):
    def setUp(self):
        with open(PROGRAMS[0], "rb") as f:
            self.data = f.read()
        self.pe = struct.unpack_from("<I", self.data, 0x3C)[0]

    def test_a_file_cut_anywhere_in_its_headers_or_tables_is_refused_not_misread(self):
        program = pe.Program(self.data)
        import_rva = program.directories[pe.IMPORT_DIRECTORY][0]
        cuts = [0, 1, 0x3E, self.pe + 2, self.pe + 30, self.pe + 24 + 100,
                program.offset(import_rva, 20, "imports") + 10]
        for cut in cuts:
            with self.subTest(cut=cut), self.assertRaises(pe.PeError):
                pe.Program(self.data[:cut]).imports()

    def test_header_fields_pointing_elsewhere_are_refused(self):
        optional = self.pe + 24
        cases = {
            "PE header beyond the file": (0x3C, struct.pack("<I", len(self.data) + 16)),
            "not an i386 program": (self.pe + 4, struct.pack("<H", 0x8664)),
            "import directory in no section": (optional + 96 + 8, struct.pack("<I", 0x7FFFFFF0)),
            "more directories than the header holds": (optional + 92, struct.pack("<I", 1000)),
        }
        for what, (at, patch) in cases.items():
            with self.subTest(what):
                damaged = self.data[:at] + patch + self.data[at + len(patch):]
                with self.assertRaises(pe.PeError):
                    pe.Program(damaged).imports()


if __name__ == "__main__":
    OBJDUMP, PROGRAMS = sys.argv[1], sys.argv[2:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
