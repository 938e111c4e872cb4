"""A reader of 16-bit Windows executables (NE): the header, the segment table, the name tables,
the module references, the entry table and each segment's relocation records, read the way the
16-bit loader reads them. Anything that reaches past the file, or tables out of the loader's
order, raise NeError."""

import struct
from dataclasses import dataclass, field

# Segment flags
SEG_DATA = 0x0001
SEG_RELOCINFO = 0x0100

# Header flags
SINGLEDATA = 0x0001
MULTIPLEDATA = 0x0002
LIBMODULE = 0x8000

# Relocation address types and the bytes each one writes
ADDRESS_SIZES = {0: 1, 2: 2, 3: 4, 5: 2, 11: 6, 13: 4}
FAR_POINTER = 3
# Relocation target types (the low two bits); ADDITIVE records are single places, not chains
INTERNAL, ORDINAL, NAME, OSFIXUP = 0, 1, 2, 3
ADDITIVE = 4

CHAIN_END = 0xFFFF


class NeError(Exception):
    pass


@dataclass
class Relocation:
    address_type: int
    relocation_type: int
    offset: int
    target1: int
    target2: int


@dataclass
class Segment:
    number: int
    file_offset: int
    length: int  # bytes in the file
    flags: int
    min_alloc: int
    data: bytes
    relocations: list = field(default_factory=list)


@dataclass
class Module:
    header: dict
    segments: list
    resident_names: list  # (name, ordinal), the module name first
    nonresident_names: list  # (name, ordinal), the description first
    module_references: list  # module names, by reference number - 1
    entry_bundles: list  # (count, segment indicator)
    resource_table_size: int


HEADER = struct.Struct("<2sBBHHIHHHHHHHHHHHHHHHHIHHHBBHHHH")
HEADER_FIELDS = ("magic ver rev enttab cbenttab crc flags autodata heap stack ip cs sp ss cseg cmod cbnrestab "
                 "segtab rsrctab restab modtab imptab nrestab cmovent align cres exetyp flagsothers "
                 "pretthunks psegrefbytes swaparea expver").split()


def _take(data, offset, size, what):
    if offset < 0 or size < 0 or offset + size > len(data):
        raise NeError(f"{what} ({size} bytes at {offset:#x}) reaches past the file ({len(data)} bytes)")
    return data[offset:offset + size]


def _names(table, what):
    """A name table: length-prefixed names, each followed by its ordinal word, ended by a 0 byte."""
    names, at = [], 0
    while True:
        length = _take(table, at, 1, what)[0]
        if length == 0:
            return names
        name = _take(table, at + 1, length, what).decode("latin-1")
        ordinal, = struct.unpack("<H", _take(table, at + 1 + length, 2, what))
        names.append((name, ordinal))
        at += 1 + length + 2


def _entry_bundles(table):
    bundles, at = [], 0
    while True:
        count = _take(table, at, 1, "entry table")[0]
        if count == 0:
            return bundles
        indicator = _take(table, at + 1, 1, "entry table")[0]
        size = 0 if indicator == 0 else (6 if indicator == 0xFF else 3)
        _take(table, at + 2, count * size, "entry table")
        bundles.append((count, indicator))
        at += 2 + count * size


def read(data):
    if _take(data, 0, 2, "DOS header") != b"MZ":
        raise NeError("no MZ signature")
    relocation_table, = struct.unpack("<H", _take(data, 0x18, 2, "DOS header"))
    if relocation_table < 0x40:
        raise NeError("the DOS header does not announce a new executable (relocation table below 0x40)")
    ne, = struct.unpack("<I", _take(data, 0x3C, 4, "DOS header"))
    header = dict(zip(HEADER_FIELDS, HEADER.unpack(_take(data, ne, HEADER.size, "NE header"))))
    if header["magic"] != b"NE":
        raise NeError("no NE signature where the DOS header points")

    order = ["segtab", "rsrctab", "restab", "modtab", "imptab", "enttab"]
    for before, after in zip(order, order[1:]):
        if header[before] > header[after]:
            raise NeError(f"the {before} table lies after the {after} table; the loader sizes tables by their order")
    if header["segtab"] + 8 * header["cseg"] > header["rsrctab"]:
        raise NeError("the segment table runs into the resource table")
    if header["modtab"] + 2 * header["cmod"] > header["imptab"]:
        raise NeError("the module reference table runs into the imported names table")

    def table(start, end, what):
        return _take(data, ne + header[start], header[end] - header[start], what)

    resident = _names(table("restab", "modtab", "resident names"), "resident names")
    imported = table("imptab", "enttab", "imported names")
    references = []
    for i in range(header["cmod"]):
        at, = struct.unpack("<H", _take(data, ne + header["modtab"] + 2 * i, 2, "module references"))
        length = _take(imported, at, 1, "imported names")[0]
        references.append(_take(imported, at + 1, length, "imported names").decode("latin-1"))
    bundles = _entry_bundles(_take(data, ne + header["enttab"], header["cbenttab"], "entry table"))
    nonresident = _names(_take(data, header["nrestab"], header["cbnrestab"], "non-resident names"),
                         "non-resident names")

    segments = []
    for number in range(1, header["cseg"] + 1):
        sector, length, flags, min_alloc = struct.unpack(
            "<HHHH", _take(data, ne + header["segtab"] + 8 * (number - 1), 8, "segment table"))
        offset = sector << header["align"]
        if sector and length == 0:
            length = 0x10000
        segment = Segment(number, offset, length, flags, min_alloc,
                          _take(data, offset, length, f"segment {number}") if sector else b"")
        if sector and flags & SEG_RELOCINFO:
            at = offset + length
            count, = struct.unpack("<H", _take(data, at, 2, f"segment {number}'s relocation count"))
            for i in range(count):
                record = _take(data, at + 2 + 8 * i, 8, f"segment {number}'s relocation {i + 1}")
                segment.relocations.append(Relocation(*struct.unpack("<BBHHH", record)))
        segments.append(segment)

    return Module(header, segments, resident, nonresident, references, bundles,
                  header["restab"] - header["rsrctab"])


def fixup_places(segment, relocation):
    """The places a relocation writes, following its chain as the loader does. Raises NeError for
    a place that reaches past the segment's bytes, a chain that comes back on itself, and an
    address type the loader does not know."""
    size = ADDRESS_SIZES.get(relocation.address_type)
    if size is None:
        raise NeError(f"unknown relocation address type {relocation.address_type}")
    places, at = [], relocation.offset
    while True:
        if at + size > segment.length:
            raise NeError(f"a fixup at {at:#x} ({size} bytes) reaches past segment {segment.number} "
                          f"({segment.length} bytes)")
        if at in places:
            raise NeError(f"the fixup chain in segment {segment.number} comes back to {at:#x}")
        places.append(at)
        if relocation.relocation_type & ADDITIVE:
            return places
        at, = struct.unpack_from("<H", segment.data, at)
        if at == CHAIN_END:
            return places
