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
