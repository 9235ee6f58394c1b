#!/usr/bin/env python3
"""Checks the engine's number conversions against Python's own.

Python's float() of a decimal text and its int/int true division are both
correctly rounded (nearest, ties to even, subnormals included), and repr()
gives the shortest round-trip digits, so they serve as an independent oracle
for the JSON number reader and writer, the exact dyadic numbers and the
projection's rationals. Usage: exact_numbers_oracle.py PATH_TO_exact_probe
"""

import random
import struct
import subprocess
import sys
from decimal import Decimal
from fractions import Fraction

UNIT = 2 ** 1074
MAX_FINITE = struct.unpack('<d', struct.pack('<Q', 0x7FEFFFFFFFFFFFFF))[0]


def bits(x):
    return '%016x' % struct.unpack('<Q', struct.pack('<d', x))[0]


def from_bits(b):
    return struct.unpack('<d', struct.pack('<Q', b))[0]


def rounded(fraction):
    """Correctly rounded double of a Fraction, or None when it overflows."""
    try:
        return fraction.numerator / fraction.denominator
    except OverflowError:
        return None


def interesting_doubles(rng, count):
    values = [0.0, -0.0, 5e-324, -5e-324, 2.2250738585072009e-308, 2.2250738585072014e-308,
              MAX_FINITE, -MAX_FINITE, 1.0, 0.1, 2.0 ** 60, 1e16, 1e16 - 2, 9999999999999998.0,
              123456789.125, 2.5, 1e-7, 0.25]
    values += [2.0 ** e for e in range(-1074, 1024)]
    values += [-(2.0 ** e) for e in range(-1074, 1024, 7)]
    while len(values) < count:
        kind = rng.randrange(4)
        if kind == 0:
            pattern = rng.getrandbits(64)
        elif kind == 1:  # subnormal
            pattern = rng.getrandbits(52) | (rng.getrandbits(1) << 63)
        elif kind == 2:  # near the top of the range
            pattern = (0x7FE << 52) | rng.getrandbits(52) | (rng.getrandbits(1) << 63)
        else:  # moderate magnitudes, where fixed notation matters
            pattern = ((1023 + rng.randrange(-60, 60)) << 52) | rng.getrandbits(52)
        x = from_bits(pattern)
        if x == x and abs(x) != float('inf'):
            values.append(x)
    return values


def decimal_texts(rng, count):
    texts = ['0', '-0', '0.5', '1E5', '1e+5', '1e-5', '9007199254740993', '1e-400', '-1e-400', '1e400',
             '-1e400', '2.4703282292062327e-324', '2.4703282292062328e-324', '1.7976931348623157e308',
             '1.7976931348623158e308', '1.7976931348623159e308', '0.' + '0' * 400 + '1', '1' + '0' * 400,
             '123456789012345678901234567890.123456789e-10']
    # Exact decimal expansions of midpoints between neighbouring doubles: the
    # hardest ties for a decimal reader.
    for x in interesting_doubles(rng, count // 4)[:count // 4]:
        if x == 0 or abs(x) == MAX_FINITE:
            continue
        up = struct.unpack('<d', struct.pack('<Q', struct.unpack('<Q', struct.pack('<d', abs(x)))[0] + 1))[0]
        midpoint = (Fraction(abs(x)) + Fraction(up)) / 2
        texts.append(exact_decimal(midpoint))
    while len(texts) < count:
        digits = ''.join(rng.choice('0123456789') for _ in range(rng.randrange(1, 40)))
        digits = digits.lstrip('0') or '0'
        text = ('-' if rng.random() < 0.3 else '') + digits
        if rng.random() < 0.5:
            text += '.' + ''.join(rng.choice('0123456789') for _ in range(rng.randrange(1, 30)))
        if rng.random() < 0.7:
            text += rng.choice('eE') + rng.choice(['', '+', '-']) + str(rng.randrange(0, 420))
        texts.append(text)
    return texts


def exact_decimal(fraction):
    """Exact decimal text of a Fraction whose denominator is a power of two."""
    n, d = fraction.numerator, fraction.denominator
    shift = d.bit_length() - 1
    assert d == 1 << shift
    digits = str(n * 5 ** shift)
    return digits + 'e-' + str(shift)


def expected_dump_num(x):
    if abs(x) < 1e16 and x == int(x):
        return ('-' if str(x).startswith('-') else '') + str(abs(int(x))) + '.0'
    sign, digit_tuple, exponent = Decimal(repr(x)).as_tuple()
    all_digits = ''.join(map(str, digit_tuple))
    digits = all_digits.rstrip('0') or '0'
    exponent += len(all_digits) - len(digits)
    point = len(digits) + exponent
    if point <= 0:
        body = '0.' + '0' * -point + digits
    elif point >= len(digits):
        body = digits + '0' * (point - len(digits))
    else:
        body = digits[:point] + '.' + digits[point:]
    return ('-' if sign else '') + body


def random_units(rng, count):
    values = [0, 1, -1, 2 ** 52 - 1, 2 ** 52, 2 ** 53 + 1, 2 ** 53 + 3, (2 ** 53 - 1) * 2 ** 2045,
              2 ** 2098 - 2 ** 2044, 2 ** 2098 - 2 ** 2044 - 1, 2 ** 2098, 2 ** 2162]
    while len(values) < count:
        length = rng.randrange(1, 2110)
        k = rng.getrandbits(length) | (1 << (length - 1))
        kind = rng.randrange(3)
        if kind == 1 and length > 54:  # an exact tie below the kept 53 bits
            cut = length - 53
            k = (k >> cut << cut) | (1 << (cut - 1))
        elif kind == 2 and length > 54:  # one unit off a tie
            cut = length - 53
            k = (k >> cut << cut) | (1 << (cut - 1)) + rng.choice([-1, 1])
        values.append(-k if rng.random() < 0.5 else k)
    return values


def random_fractions(rng, count):
    values = [(1, 3), (2 ** 53 + 1, 1), (2 ** 53 + 3, 1), (1, 2 ** 1075), (3, 2 ** 1075), (-1, 2 ** 1076),
              (2 ** 1024 - 2 ** 970, 1), (2 ** 1024 - 2 ** 970 - 1, 1), (2 ** 1024, 1), (-(2 ** 1024 - 2 ** 971), 1),
              (2 ** 52 - 1, 2 ** 1074), (1, 2 ** 1022), (2 ** 53 - 1, 2 ** 1075)]
    while len(values) < count:
        n = rng.getrandbits(rng.randrange(1, 1200)) + 1
        d = rng.getrandbits(rng.randrange(1, 1200)) + 1
        if rng.random() < 0.3:
            d <<= rng.randrange(0, 1100)
        if rng.random() < 0.2:
            n <<= rng.randrange(0, 1100)
        values.append((-n if rng.random() < 0.5 else n, d))
    return values


def main():
    probe = sys.argv[1]
    rng = random.Random(20261216)
    requests, expectations = [], []

    for text in decimal_texts(rng, 20000):
        requests.append('json_number ' + text)
        value = float(text)
        expectations.append('fail' if value in (float('inf'), float('-inf')) else bits(value))
    for x in interesting_doubles(rng, 20000):
        requests.append('dump_num ' + bits(x))
        expectations.append(expected_dump_num(x))
        requests.append('dyadic_from_f64 ' + bits(x))
        k = int(Fraction(x) * UNIT)
        t = (abs(k) & -abs(k)).bit_length() - 1 if k else 0
        parts = ('0 0' if k == 0 else '%d %d' % (k >> t, t - 1074))
        expectations.append('%d %s same' % (k, parts))
        requests.append('rat_from_f64 ' + bits(x))
        f = Fraction(x)
        expectations.append('%d %d' % (f.numerator, f.denominator))
    for k in random_units(rng, 20000):
        requests.append('dyadic_to_f64 %d' % k)
        value = rounded(Fraction(k, UNIT))
        expectations.append('nonfinite' if value is None else bits(value))
    for n, d in random_fractions(rng, 20000):
        requests.append('rat_rn %d %d' % (n, d))
        value = rounded(Fraction(n, d))
        expectations.append('outside' if value is None else bits(value))

    result = subprocess.run([probe], input='\n'.join(requests) + '\n', capture_output=True, text=True, check=True)
    answers = result.stdout.split('\n')[:-1]
    if len(answers) != len(requests):
        print('probe gave %d answers for %d requests' % (len(answers), len(requests)))
        return 1
    failures = [(q, e, a) for q, e, a in zip(requests, expectations, answers) if e != a]
    for request, expected, actual in failures[:20]:
        print('request  %s\nexpected %s\nactual   %s\n' % (request[:300], expected[:300], actual[:300]))
    print('%d of %d conversions agree with Python' % (len(requests) - len(failures), len(requests)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
