# Prints the words of a version-3 count lexicon, one a line, in id order.
import struct
import sys

data = open(sys.argv[1], "rb").read()
assert struct.unpack_from("<I", data, 4)[0] == 3, "not a version-3 lexicon"
count = struct.unpack_from("<I", data, 8)[0]
header = 96
offsets = struct.unpack_from("<%dI" % (count + 1), data, header)
blob = (header + 4 * (count + 1) + 7) & ~7
out = sys.stdout
for i in range(count):
    out.write(data[blob + offsets[i]:blob + offsets[i + 1]].decode("utf-8") + "\n")
