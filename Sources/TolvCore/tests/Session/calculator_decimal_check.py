#!/usr/bin/env python3
"""Checks the calculator against Python's decimal module at 38 digits.

Generates random expressions, evaluates each with a reference evaluator of
the same grammar built on decimal (38 digits, halves rounded away from zero),
and compares the texts that the calculator program prints."""
import random
import subprocess
import sys
from decimal import (Decimal, Context, DivisionByZero, InvalidOperation, Overflow, ROUND_HALF_UP, Underflow,
                     localcontext)

# The calculator's numbers: 38 digits times 10^e with e in -128...127. In
# decimal's terms the smallest exponent of a digit (Etiny) is -128 and the
# largest adjusted exponent 127 + 37; results below the normal range keep the
# digits that fit, rounded once (gradual underflow).
CTX = Context(prec=38, rounding=ROUND_HALF_UP, Emin=-128 + 37, Emax=127 + 37,
              traps=[DivisionByZero, InvalidOperation, Overflow])


class Refused(Exception):
    pass


def in_range(compute):
    """The result of `compute` in CTX; refused when it leaves the range or
    when rounding left no digit of a non-zero result."""
    CTX.clear_flags()
    try:
        value = compute()
    except Overflow:
        raise Refused()
    if value.is_zero() and CTX.flags[Underflow]:
        raise Refused()
    return value


class Reference:
    def __init__(self, text):
        self.s, self.i = text, 0

    def spaces(self):
        while self.i < len(self.s) and self.s[self.i] == ' ':
            self.i += 1

    def take(self, options):
        self.spaces()
        if self.i < len(self.s) and self.s[self.i] in options:
            self.i += 1
            return self.s[self.i - 1]
        return None

    def all(self):
        v = self.expr()
        self.spaces()
        if self.i != len(self.s):
            raise Refused()
        return v

    def expr(self):
        v = self.term()
        while (op := self.take('+−-')):
            r = self.term()
            v = in_range(lambda: CTX.add(v, r) if op == '+' else CTX.subtract(v, r))
        return v

    def term(self):
        v = self.unary()
        while (op := self.take('×*÷/')):
            r = self.unary()
            if op in '×*':
                v = in_range(lambda: CTX.multiply(v, r))
            else:
                if r.is_zero():
                    raise Refused()
                v = in_range(lambda: CTX.divide(v, r))
        return v

    def unary(self):
        if self.take('−-'):
            return CTX.minus(self.unary())
        if self.take('+'):
            return self.unary()
        return self.primary()

    def primary(self):
        self.spaces()
        if self.i >= len(self.s):
            raise Refused()
        if self.take('('):
            v = self.expr()
            if not self.take(')'):
                raise Refused()
        else:
            v = self.number()
        while self.take('%'):
            v = in_range(lambda: CTX.divide(v, Decimal(100)))
        return v

    def number(self):
        start = self.i
        while self.i < len(self.s) and (self.s[self.i].isascii() and (self.s[self.i].isdigit() or self.s[self.i] == '.')):
            self.i += 1
        text = self.s[start:self.i]
        if not text or text.endswith('.') or text.count('.') > 1:
            raise Refused()
        v = in_range(lambda: CTX.plus(Decimal(text)))
        if self.i < len(self.s) and self.s[self.i] in 'eE':
            self.i += 1
            negative = False
            if self.i < len(self.s) and self.s[self.i] in '+-':
                negative = self.s[self.i] == '-'
                self.i += 1
            start = self.i
            while self.i < len(self.s) and self.s[self.i].isascii() and self.s[self.i].isdigit():
                self.i += 1
            if start == self.i or int(self.s[start:self.i]) >= 128:
                raise Refused()
            power = Decimal(1)
            for _ in range(int(self.s[start:self.i])):
                power = in_range(lambda: CTX.multiply(power, Decimal(10)) if not negative else CTX.divide(power, Decimal(10)))
            v = in_range(lambda: CTX.multiply(v, power))
        return v


def strip(text):
    if '.' in text:
        text = text.rstrip('0').rstrip('.')
    return '0' if text in ('', '-') else text


def plain(value):
    return '{:f}'.format(value)


def fmt(value):
    if value.is_zero():
        return '0'
    e = value.adjusted()
    if -10 <= e <= 14:
        with localcontext(CTX):
            return strip(plain(value.quantize(Decimal('1e-10'), rounding=ROUND_HALF_UP)))
    power = Decimal(1)
    for _ in range(abs(e)):
        power = CTX.multiply(power, Decimal(10)) if e > 0 else CTX.divide(power, Decimal(10))
    mantissa = CTX.divide(value, power)
    with localcontext(CTX):
        mantissa = mantissa.quantize(Decimal('1e-9'), rounding=ROUND_HALF_UP)
    return strip(plain(mantissa)) + 'E' + str(e)


def reference(text):
    try:
        return 'value ' + fmt(Reference(text).all())
    except Refused:
        return 'error'


def random_number(rng):
    kind = rng.random()
    if kind < 0.4:
        text = str(rng.randint(0, 10**rng.randint(1, 12)))
    elif kind < 0.8:
        text = '%d.%0*d' % (rng.randint(0, 10**rng.randint(0, 6)), rng.randint(1, 8), rng.randint(0, 10**7))
    else:
        text = str(rng.randint(1, 10**rng.randint(1, 40)))
    if rng.random() < 0.2:
        text += rng.choice('eE') + rng.choice(['', '+', '-']) + str(rng.randint(0, 60))
    if rng.random() < 0.1:
        text += '%'
    return text


def random_expression(rng, depth=0):
    if depth > 3 or rng.random() < 0.3:
        return random_number(rng)
    parts = [random_expression(rng, depth + 1)]
    for _ in range(rng.randint(1, 3)):
        parts.append(rng.choice(['+', '−', '-', '×', '*', '÷', '/']))
        parts.append(random_expression(rng, depth + 1))
    text = ' '.join(parts) if rng.random() < 0.3 else ''.join(parts)
    if rng.random() < 0.3:
        text = rng.choice(['', '-', '−']) + '(' + text + ')'
    return text


def random_tiny_expression(rng):
    """A quotient at the bottom of the exponent range, where results keep
    only the digits that fit or have none left."""
    digits = str(rng.randint(1, 10**rng.randint(1, 40)))
    divisor = str(rng.randint(1, 10**rng.randint(1, 12)))
    if rng.random() < 0.5:
        return '1/' + digits + 'e' + str(rng.randint(90, 127))
    return digits + 'e-' + str(rng.randint(90, 127)) + rng.choice(['/', '÷']) + divisor + rng.choice(['', '%'])


def main():
    program = sys.argv[1]
    rng = random.Random(20260305)
    expressions = [random_expression(rng) for _ in range(1500)]
    expressions += [random_tiny_expression(rng) for _ in range(500)]
    expressions = [e for e in expressions if len(e) <= 256]
    run = subprocess.run([program], input='\n'.join(expressions) + '\n', capture_output=True, text=True, check=True)
    got = run.stdout.splitlines()
    failures = [(e, g, reference(e)) for e, g in zip(expressions, got) if g != reference(e)]
    values = sum(1 for g in got if g.startswith('value'))
    for e, g, want in failures[:20]:
        print('MISMATCH %r: calculator %r, decimal %r' % (e, g, want))
    print('%d expressions, %d values, %d mismatches' % (len(expressions), values, len(failures)))
    if len(got) != len(expressions) or failures or values < 300:
        sys.exit(1)


if __name__ == '__main__':
    main()
