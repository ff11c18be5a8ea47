#!/usr/bin/python3
# A reader of ABC byte-code files (the file format of the version 2 virtual
# machine, as published), independent of the code that writes them. The
# tests run every ABC file they make through it and compare its listing with
# the values they put in.
#
# Input: one file per line, in hexadecimal. Output per file: the listing
# below, then a line "end". A file that breaks the format (a field past the
# end, bytes after the last method body, an index outside its pool, a kind
# the format does not have) lists as far as it got, then "error: ..." and
# "end".
#
# Listing:
#   version MINOR MAJOR
#   ints V...             (signed)
#   uints V...
#   doubles V...          (repr; -0.0 and nan as such)
#   strings "S"...        (JSON text of each)
#   namespaces KIND:NAME...
#   nssets [NS NS...]...
#   multinames KIND(OPERAND,...)...
#   method params=[T...] return=R name=N flags=F   (one per method, plus
#       options=[(VAL,KIND)...] and names=[N...] when the flags announce them)
#   metadata NAME {KEY:VALUE...}                   (one per entry)
#   class name=N super=S flags=F [protected=P] interfaces=[I...] iinit=M
#       itraits=[...] cinit=M ctraits=[...]         (one line per class)
#   script init=M traits=[...]
#   body method=M stack=S locals=L scope=A..B code=HEX exceptions=[(F,T,X,E,V)...] traits=[...]
# Traits: slot/const NAME#ID:TYPE=VINDEX/VKIND (=0 when no value), class
# NAME#ID:CLASS, function NAME#ID:METHOD, method/getter/setter NAME#DISP:METHOD,
# each followed by {ATTRS} when attribute bits are set and [META...] with
# metadata.
import json
import math
import struct
import sys

NAMESPACE_KINDS = {0x08, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x05}
TRAIT_KINDS = {0: "slot", 1: "method", 2: "getter", 3: "setter", 4: "class", 5: "function", 6: "const"}


class FormatError(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise FormatError("field at %d runs past the end (%d bytes)" % (self.pos, len(self.data)))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        b = self.take(2)
        return b[0] | b[1] << 8

    def varint(self):
        # Up to five bytes of 7-bit groups, least significant first; the
        # fifth byte carries the top four bits of 32.
        value = 0
        for i in range(5):
            byte = self.u8()
            value |= (byte & 0x7F) << (7 * i)
            if not byte & 0x80:
                if i == 4 and byte > 0x0F:
                    raise FormatError("variable-length integer beyond 32 bits at %d" % (self.pos - 1))
                return value
        raise FormatError("variable-length integer longer than five bytes at %d" % self.pos)

    def u30(self):
        value = self.varint()
        if value >= 1 << 30:
            raise FormatError("u30 field of %d at %d" % (value, self.pos))
        return value

    def u32(self):
        return self.varint()

    def s32(self):
        value = self.varint()
        return value - (1 << 32) if value >= 1 << 31 else value

    def d64(self):
        return struct.unpack("<d", self.take(8))[0]

    def string(self):
        length = self.u30()
        raw = self.take(length)
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            raise FormatError("string at %d is not UTF-8" % (self.pos - length))


def count_of(r):
    # Pool counts include the implicit entry 0: a count of n holds n - 1
    # entries, and 0 holds none.
    n = r.u30()
    return n - 1 if n > 0 else 0


def double_text(v):
    if math.isnan(v):
        return "nan"
    return repr(v)


class File:
    def __init__(self, data):
        self.r = Reader(data)
        self.lines = []

    def check(self, value, limit, what):
        if value >= limit:
            raise FormatError("%s %d outside its pool of %d" % (what, value, limit))
        return value

    def pool(self):
        r = self.r
        ints = [r.s32() for _ in range(count_of(r))]
        self.lines.append(" ".join(["ints"] + [str(v) for v in ints]))
        uints = [r.u32() for _ in range(count_of(r))]
        self.lines.append(" ".join(["uints"] + [str(v) for v in uints]))
        doubles = [r.d64() for _ in range(count_of(r))]
        self.lines.append(" ".join(["doubles"] + [double_text(v) for v in doubles]))
        strings = [r.string() for _ in range(count_of(r))]
        self.strings = len(strings) + 1
        self.lines.append(" ".join(["strings"] + [json.dumps(s) for s in strings]))
        namespaces = []
        for _ in range(count_of(r)):
            kind = r.u8()
            if kind not in NAMESPACE_KINDS:
                raise FormatError("namespace kind %d" % kind)
            name = self.check(r.u30(), self.strings, "namespace name")
            namespaces.append("%d:%d" % (kind, name))
        self.namespaces = len(namespaces) + 1
        self.lines.append(" ".join(["namespaces"] + namespaces))
        sets = []
        for _ in range(count_of(r)):
            members = [self.check(r.u30(), self.namespaces, "set member") for _ in range(r.u30())]
            sets.append("[" + " ".join(str(m) for m in members) + "]")
        self.sets = len(sets) + 1
        self.lines.append(" ".join(["nssets"] + sets))
        names = []
        count = count_of(r)
        for i in range(count):
            names.append(self.multiname(i + 1))
        self.multinames = len(names) + 1
        self.lines.append(" ".join(["multinames"] + names))

    def multiname(self, position):
        r = self.r
        kind = r.u8()
        if kind in (0x07, 0x0D):
            operands = [self.check(r.u30(), self.namespaces, "QName namespace"),
                        self.check(r.u30(), self.strings, "QName name")]
        elif kind in (0x0F, 0x10):
            operands = [self.check(r.u30(), self.strings, "RTQName name")]
        elif kind in (0x11, 0x12):
            operands = []
        elif kind in (0x09, 0x0E):
            operands = [self.check(r.u30(), self.strings, "Multiname name"),
                        self.check(r.u30(), self.sets, "Multiname set")]
            if operands[1] == 0:
                raise FormatError("Multiname without a namespace set")
        elif kind in (0x1B, 0x1C):
            operands = [self.check(r.u30(), self.sets, "MultinameL set")]
            if operands[0] == 0:
                raise FormatError("MultinameL without a namespace set")
        elif kind == 0x1D:
            # A generic type name: a QName and its parameters, all earlier
            # multinames.
            operands = [self.check(r.u30(), position, "type name")]
            operands += [self.check(r.u30(), position, "type parameter") for _ in range(r.u30())]
        else:
            raise FormatError("multiname kind %d" % kind)
        return "%d(%s)" % (kind, ",".join(str(o) for o in operands))

    def methods(self):
        r = self.r
        self.method_count = r.u30()
        for _ in range(self.method_count):
            params = r.u30()
            ret = self.check(r.u30(), self.multinames, "return type")
            types = [self.check(r.u30(), self.multinames, "parameter type") for _ in range(params)]
            name = self.check(r.u30(), self.strings, "method name")
            flags = r.u8()
            line = "method params=[%s] return=%d name=%d flags=%d" % (" ".join(str(t) for t in types), ret, name,
                                                                      flags)
            if flags & 0x08:
                options = []
                for _ in range(r.u30()):
                    value = r.u30()
                    options.append("(%d,%d)" % (value, r.u8()))
                line += " options=[%s]" % " ".join(options)
            if flags & 0x80:
                line += " names=[%s]" % " ".join(
                    str(self.check(r.u30(), self.strings, "parameter name")) for _ in range(params))
            self.lines.append(line)

    def metadata(self):
        r = self.r
        self.metadata_count = r.u30()
        for _ in range(self.metadata_count):
            name = self.check(r.u30(), self.strings, "metadata name")
            n = r.u30()
            keys = [self.check(r.u30(), self.strings, "metadata key") for _ in range(n)]
            values = [self.check(r.u30(), self.strings, "metadata value") for _ in range(n)]
            self.lines.append("metadata %d {%s}" % (name, " ".join("%d:%d" % kv for kv in zip(keys, values))))

    def method_index(self, what):
        return self.check(self.r.u30(), self.method_count, what)

    def traits(self):
        r = self.r
        out = []
        for _ in range(r.u30()):
            name = self.check(r.u30(), self.multinames, "trait name")
            if name == 0:
                raise FormatError("trait without a name")
            kind_byte = r.u8()
            kind = kind_byte & 0x0F
            attrs = kind_byte >> 4
            if kind not in TRAIT_KINDS:
                raise FormatError("trait kind %d" % kind)
            if kind in (0, 6):
                slot = r.u30()
                type_name = self.check(r.u30(), self.multinames, "slot type")
                vindex = r.u30()
                vkind = r.u8() if vindex else 0
                text = "%s %d#%d:%d=%d/%d" % (TRAIT_KINDS[kind], name, slot, type_name, vindex, vkind)
            elif kind == 4:
                slot = r.u30()
                classi = self.check(r.u30(), self.class_count, "trait class")
                text = "class %d#%d:%d" % (name, slot, classi)
            elif kind == 5:
                slot = r.u30()
                text = "function %d#%d:%d" % (name, slot, self.method_index("trait function"))
            else:
                disp = r.u30()
                text = "%s %d#%d:%d" % (TRAIT_KINDS[kind], name, disp, self.method_index("trait method"))
            if attrs & ~0x07:
                raise FormatError("trait attributes %d" % attrs)
            if attrs:
                text += "{%d}" % attrs
            if attrs & 0x04:
                meta = [self.check(r.u30(), self.metadata_count, "trait metadata") for _ in range(r.u30())]
                text += "[%s]" % " ".join(str(m) for m in meta)
            out.append(text)
        return "[" + ", ".join(out) + "]"

    def classes(self):
        r = self.r
        self.class_count = r.u30()
        instances = []
        for _ in range(self.class_count):
            name = self.check(r.u30(), self.multinames, "class name")
            super_name = self.check(r.u30(), self.multinames, "super name")
            flags = r.u8()
            line = "class name=%d super=%d flags=%d" % (name, super_name, flags)
            if flags & 0x08:
                line += " protected=%d" % self.check(r.u30(), self.namespaces, "protected namespace")
            interfaces = [self.check(r.u30(), self.multinames, "interface") for _ in range(r.u30())]
            line += " interfaces=[%s]" % " ".join(str(i) for i in interfaces)
            line += " iinit=%d" % self.method_index("iinit")
            line += " itraits=" + self.traits()
            instances.append(line)
        for line in instances:
            line += " cinit=%d" % self.method_index("cinit")
            line += " ctraits=" + self.traits()
            self.lines.append(line)

    def scripts(self):
        r = self.r
        for _ in range(r.u30()):
            init = self.method_index("script init")
            self.lines.append("script init=%d traits=%s" % (init, self.traits()))

    def bodies(self):
        r = self.r
        for _ in range(r.u30()):
            method = self.method_index("body method")
            stack, local, low, high = r.u30(), r.u30(), r.u30(), r.u30()
            code = r.take(r.u30())
            exceptions = []
            for _ in range(r.u30()):
                fields = [r.u30() for _ in range(3)]
                for offset in fields:
                    if offset > len(code):
                        raise FormatError("exception offset %d past the code of %d bytes" % (offset, len(code)))
                fields.append(self.check(r.u30(), self.multinames, "exception type"))
                fields.append(self.check(r.u30(), self.multinames, "exception variable"))
                exceptions.append("(%s)" % ",".join(str(f) for f in fields))
            self.lines.append("body method=%d stack=%d locals=%d scope=%d..%d code=%s exceptions=[%s] traits=%s" % (
                method, stack, local, low, high, code.hex(), " ".join(exceptions), self.traits()))

    def read(self):
        r = self.r
        minor = r.u16()
        major = r.u16()
        self.lines.append("version %d %d" % (minor, major))
        if major != 46:
            raise FormatError("major version %d" % major)
        self.pool()
        self.methods()
        self.metadata()
        self.classes()
        self.scripts()
        self.bodies()
        if r.pos != len(r.data):
            raise FormatError("%d bytes after the last method body" % (len(r.data) - r.pos))


def main():
    lines = sys.stdin.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for line in lines:
        f = File(bytes.fromhex(line.strip()))
        try:
            f.read()
        except FormatError as e:
            f.lines.append("error: " + str(e))
        for text in f.lines:
            print(text)
        print("end")


main()
