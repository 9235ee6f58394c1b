"""The render tests' PNG reader: checks the signature and every chunk's
checksum, and inflates the image data, so a file cut short or damaged fails."""
import struct
import zlib


def read_png(path):
    """Gives (width, height, bit depth, colour type, inflated image data)."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) == crc, (path, kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    assert header is not None, path
    return (*header, zlib.decompress(idat))


def read_rows(path):
    """Gives the unfiltered rows of an 8-bit RGB or RGBA image, each a bytes
    object of width × channels bytes, and the channel count."""
    width, height, depth, colour, raw = read_png(path)
    assert depth == 8 and colour in (2, 6), (path, depth, colour)
    channels = 3 if colour == 2 else 4
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, upper_left = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else upper_left)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return rows, channels


def read_card(path, size):
    """Checks a panel's picture: of `size` ("WIDTHxHEIGHT"), with alpha,
    clear outside the card's rounded top-left corner and opaque in its
    middle. Gives the inflated image data, the rows and the mean brightness
    of a sample of the opaque pixels."""
    width, height, _, _, raw = read_png(path)
    assert f"{width}x{height}" == size, (path.name, width, height)
    rows, channels = read_rows(path)
    assert channels == 4, path.name
    assert rows[0][3] == 0, f"{path.name}: the corner outside the card is not clear"
    middle = rows[height // 2]
    assert middle[width // 2 * 4 + 3] == 255, f"{path.name}: the card is not opaque"
    opaque = [row[i:i + 3] for row in rows[::8] for i in range(0, len(row), 32) if row[i + 3] == 255]
    return raw, rows, sum(sum(rgb) for rgb in opaque) / len(opaque)
