#!/usr/bin/python3
"""Reads what the tests cannot read in C++: HTML pages through html5lib and PNG screenshots.

  page_tool.py page-cells PAGE        parse PAGE strictly, check that it holds only the elements
                                      the program writes, print one line per character of its
                                      <pre>: the code point in hex and the span's classes
  page_tool.py ansifilter-cells PAGE  the same for a page of ansifilter --html, with each span's
                                      style in place of its classes
  page_tool.py fragment-cells PAGE    parse PAGE, a page of the test's own holding fragments,
                                      strictly; print the cells of each <pre class=vornstrip>
                                      as page-cells does, each fragment's followed by "--"
  page_tool.py pixels PNG X,Y...      print the colour of each pixel as #RRGGBB
  page_tool.py box PNG #RRGGBB        print the box that holds every pixel of that colour, how
                                      many pixels in it are black and how many of its rows hold
                                      none of that colour: "X0 Y0 X1 Y1 BLACK ROWS_WITHOUT"

Exit status 3 when html5lib is not installed, 1 on any fault (written to standard error).
"""
import struct
import sys
import zlib

ALLOWED = {"html", "head", "meta", "title", "style", "body", "pre", "span"}


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def parse(path, strict):
    try:
        import html5lib
    except ImportError:
        sys.exit(3)
    with open(path, "rb") as page:
        data = page.read()
    parser = html5lib.HTMLParser(strict=strict, namespaceHTMLElements=False)
    try:
        return parser.parse(data, transport_encoding="utf-8")
    except Exception as error:  # html5lib raises ParseError on the first fault
        fail("not valid HTML5: %s" % error)


def local(tag):
    return tag.split("}")[-1]


def cells(root, key):
    out = []
    pres = [element for element in root.iter()
            if isinstance(element.tag, str) and local(element.tag) == "pre"]
    if len(pres) != 1:
        fail("expected one <pre>, found %d" % len(pres))
    pre = pres[0]

    def add(text, label):
        for character in text or "":
            out.append("%x %s" % (ord(character), label))

    add(pre.text, "-")
    for span in pre:
        if local(span.tag) != "span":
            fail("unexpected element <%s> in <pre>" % local(span.tag))
        if len(span):
            fail("element inside a span")
        add(span.text, key(span) or "-")
        add(span.tail, "-")
    return out


def page_cells(path):
    root = parse(path, strict=True)
    for element in root.iter():
        name = local(element.tag) if isinstance(element.tag, str) else None
        if name is None:
            continue  # a comment
        if name not in ALLOWED:
            fail("unexpected element <%s>" % name)
        if name == "span" and set(element.attrib) != {"class"}:
            fail("span with attributes %s" % sorted(element.attrib))
    counts = {}
    for element in root.iter():
        if isinstance(element.tag, str):
            counts[local(element.tag)] = counts.get(local(element.tag), 0) + 1
    # Two <meta>: the character set and the generator.
    expected = {"meta": 2}
    for name in ALLOWED - {"span"}:
        if counts.get(name, 0) != expected.get(name, 1):
            fail("expected %d <%s>, found %d" % (expected.get(name, 1), name, counts.get(name, 0)))
    generators = [element.get("content", "") for element in root.iter()
                  if isinstance(element.tag, str) and local(element.tag) == "meta"
                  and element.get("name") == "generator"]
    if len(generators) != 1 or not generators[0].startswith("vornstrip "):
        fail("no generator named: %s" % generators)
    return cells(root, lambda span: span.get("class", "").replace(" ", "."))


def fragment_cells(path):
    root = parse(path, strict=True)
    out = []
    for element in root.iter():
        if isinstance(element.tag, str) and local(element.tag) == "pre" \
                and element.get("class") == "vornstrip":
            out += cells(element, lambda span: span.get("class", "").replace(" ", "."))
            out.append("--")
    return out


def ansifilter_cells(path):
    root = parse(path, strict=False)
    return cells(root, lambda span: span.get("style", "").replace(" ", ""))


def decode(path):
    with open(path, "rb") as picture:
        data = picture.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG")
    at, idat, width, height, depth, colour_type = 8, b"", 0, 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace:
                fail("unsupported PNG form")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + guess) & 0xFF
        rows.append(line)
        previous = line
    return rows, channels


def pixels(path, points):
    rows, channels = decode(path)
    out = []
    for point in points:
        x, y = (int(value) for value in point.split(","))
        pixel = rows[y][x * channels:x * channels + 3]
        out.append("#%02X%02X%02X" % tuple(pixel))
    return out


def box(path, colour):
    rows, channels = decode(path)
    wanted = bytes(int(colour[i:i + 2], 16) for i in (1, 3, 5))

    def at(line, x):
        return bytes(line[x * channels:x * channels + 3])

    found = [(y, [x for x in range(len(line) // channels) if at(line, x) == wanted])
             for y, line in enumerate(rows)]
    found = [(y, columns) for y, columns in found if columns]
    if not found:
        fail("no pixel of %s" % colour)
    y0, y1 = found[0][0], found[-1][0]
    x0 = min(columns[0] for _, columns in found)
    x1 = max(columns[-1] for _, columns in found)
    black = sum(1 for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
                if at(rows[y], x) == b"\0\0\0")
    return ["%d %d %d %d %d %d" % (x0, y0, x1, y1, black, (y1 - y0 + 1) - len(found))]


def main():
    if len(sys.argv) < 3:
        fail(__doc__)
    command = sys.argv[1]
    if command == "page-cells":
        lines = page_cells(sys.argv[2])
    elif command == "ansifilter-cells":
        lines = ansifilter_cells(sys.argv[2])
    elif command == "fragment-cells":
        lines = fragment_cells(sys.argv[2])
    elif command == "box":
        lines = box(sys.argv[2], sys.argv[3])
    elif command == "pixels":
        lines = pixels(sys.argv[2], sys.argv[3:])
    else:
        fail(__doc__)
    sys.stdout.write("".join(line + "\n" for line in lines))


main()
