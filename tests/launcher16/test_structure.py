"""flxscr31.exe as the 16-bit loader and a 16-bit host read it: every item of its module table,
and every relocation inside its segment, read back from the built file by our own NE reader."""

import struct
import sys
import unittest

import nereader as ne

LAUNCHER = None

# What the launcher's own code calls, and what the task start-up needs.
EXPECTED_IMPORTS = {("KERNEL", 88), ("KERNEL", 89), ("KERNEL", 166),  # lstrcpy, lstrcat, WinExec
                    ("KERNEL", 91), ("KERNEL", 30), ("USER", 5)}  # InitTask, WaitEvent, InitApp
SAVER_NAME = b"FLXSCRS.SCR \0"


def imports(module):
    """(module name, ordinal or name) of every import that a relocation names."""
    found = set()
    for segment in module.segments:
        for r in segment.relocations:
            kind = r.relocation_type & 3
            if kind == ne.ORDINAL:
                found.add((module.module_references[r.target1 - 1], r.target2))
            elif kind == ne.NAME:
                found.add((module.module_references[r.target1 - 1], f"by name at {r.target2:#x}"))
    return found


def check_relocations(module):
    """Raises NeError unless every relocation's chain stays inside its segment, ends in 0xFFFF,
    and names a module that the module reference table holds."""
    for segment in module.segments:
        if bool(segment.relocations) != bool(segment.flags & ne.SEG_RELOCINFO):
            raise ne.NeError(f"segment {segment.number}'s relocation flag does not match its records")
        for r in segment.relocations:
            ne.fixup_places(segment, r)
            if r.relocation_type & 3 in (ne.ORDINAL, ne.NAME) and not 1 <= r.target1 <= len(module.module_references):
                raise ne.NeError(f"a relocation names module reference {r.target1}")


class ModuleTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(LAUNCHER, "rb") as f:
            cls.data = f.read()
        cls.module = ne.read(cls.data)
        cls.h = cls.module.header

    def test_names_a_host_lists_and_the_loader_knows(self):
        self.assertEqual(self.module.resident_names, [("flxscr31", 0)], "the module name, and nothing exported")
        self.assertEqual(self.module.nonresident_names, [("SCRNSAVE:FLOXA", 0)],
                         "the description, and nothing exported")

    def test_a_windows_3_0_application_with_data_per_instance(self):
        self.assertEqual(self.h["exetyp"], 2, "Windows; Wine takes anything else for a DOS program")
        self.assertEqual(self.h["expver"], 0x0300)
        self.assertFalse(self.h["flags"] & ne.LIBMODULE, "an application, not a library")
        self.assertEqual(self.h["flags"] & (ne.SINGLEDATA | ne.MULTIPLEDATA), ne.MULTIPLEDATA)

    def test_one_code_and_one_automatic_data_segment_with_heap_and_stack(self):
        code, data = self.module.segments
        self.assertFalse(code.flags & ne.SEG_DATA)
        self.assertTrue(data.flags & ne.SEG_DATA)
        self.assertEqual(self.h["autodata"], 2)
        self.assertEqual((self.h["heap"], self.h["stack"]), (1024, 8192))
        self.assertEqual(self.h["ss"], 2, "the stack lives in the automatic data segment")
        self.assertGreaterEqual(data.min_alloc, data.length)
        self.assertEqual(data.data[:16], bytes(16), "DS:0 is the task's instance data, zero until INITTASK")
        self.assertIn(SAVER_NAME, data.data[16:])

    def test_entry_point_in_the_code_segment(self):
        self.assertEqual(self.h["cs"], 1)
        self.assertLess(self.h["ip"], self.module.segments[0].length)

    def test_nothing_exported_and_no_resources(self):
        self.assertEqual(self.module.entry_bundles, [])
        self.assertEqual(self.h["cmovent"], 0)
        self.assertEqual(self.module.resource_table_size, 0)
        self.assertEqual(self.h["cres"], 0)

    def test_imports_the_program_calls_and_its_start_up_needs_by_ordinal(self):
        self.assertEqual(sorted(self.module.module_references), ["KERNEL", "USER"])
        self.assertEqual(imports(self.module), EXPECTED_IMPORTS)

    def test_every_relocation_lands_inside_its_segment(self):
        check_relocations(self.module)
        code = self.module.segments[0]
        self.assertTrue(code.flags & ne.SEG_RELOCINFO, "Wine loads no relocations without the flag")
        for r in code.relocations:
            self.assertEqual(r.address_type, ne.FAR_POINTER, r)


class RelocationCheckCatchesFaults(unittest.TestCase):
    """The relocation check applied to damaged copies of the launcher: it must not pass them."""

    def test_damaged_fixups_are_reported(self):
        with open(LAUNCHER, "rb") as f:
            data = f.read()
        module = ne.read(data)
        code = module.segments[0]
        first = code.file_offset + code.length + 2  # the first relocation record
        place = code.relocations[0].offset

        def record_offset(value):
            return first + 2, struct.pack("<H", value)

        cases = {
            "a place past the segment's end": record_offset(code.length - 1),
            "a chain that comes back on itself": (code.file_offset + place, struct.pack("<H", place)),
            "a chain that leads out of the segment": (code.file_offset + place, struct.pack("<H", code.length)),
            "an unknown module reference": (first + 4, struct.pack("<H", 7)),
        }
        for what, (at, patch) in cases.items():
            with self.subTest(what):
                damaged = data[:at] + patch + data[at + len(patch):]
                with self.assertRaises(ne.NeError):
                    check_relocations(ne.read(damaged))


if __name__ == "__main__":
    LAUNCHER = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
