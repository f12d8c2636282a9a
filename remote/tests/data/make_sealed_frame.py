#!/usr/bin/env python3
"""Writes sealed-frame.txt, the expected bytes of the Crypto component's RC4 with its
4-byte message check and of a sealed frame's payload, independently of the C++ code:
the check table is the AES S-box built here from exp/log tables of GF(2^8) with
generator 3, RC4 is written out, and SHA-256 and HMAC come from Python's hashlib/hmac.
Run: python3 make_sealed_frame.py  (writes the file beside this script), or
     python3 make_sealed_frame.py --check  to confirm the committed file is its output."""
import hashlib
import hmac
import os
import struct
import sys


def sbox():
    exp, log = [0] * 255, [0] * 256
    x = 1
    for i in range(255):
        exp[i], log[x] = x, i
        x ^= ((x << 1) ^ (0x1B if x & 0x80 else 0)) & 0xFF   # x * 3
    table = []
    for v in range(256):
        b = 0 if v == 0 else exp[(255 - log[v]) % 255]
        s = 0x63
        for shift in range(5):
            s ^= ((b << shift) | (b >> (8 - shift))) & 0xFF
        table.append(s)
    assert table[0x00] == 0x63 and table[0x01] == 0x7C and table[0x53] == 0xED and table[0xFF] == 0x16
    assert sorted(table) == list(range(256))
    return table


T = sbox()


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out, i, j = bytearray(), 0, 0
    for byte in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def checked_rc4(key, plain, n=4):
    ring, p = [0] * n, 0
    for x in key + plain + bytes(n):
        ring[p] = T[ring[p] ^ ring[(p + 1) % n]] ^ x
        p = (p + 1) % n
    return rc4(key, plain + bytes(ring[p:] + ring[:p]))


def sealed_payload(secret, direction, number, message):
    n = struct.pack("<I", number)
    key = hashlib.sha256(secret + direction + n).digest()
    cipher_text = checked_rc4(key, message)
    mac_key = hashlib.sha256(secret + b"M" + direction).digest()
    return cipher_text + hmac.new(mac_key, n + cipher_text, hashlib.sha256).digest()


# Keep in step with the tests that read this file (CryptoComponentTest.cpp, SealedFrameTest.cpp).
SECRET = bytes(range(32))
MESSAGE = b"The quick brown fox jumps over the lazy dog"
LINES = [
    ("check", checked_rc4(bytes.fromhex("0102030405"), b"ten bytes!")),
    ("payload-C-0", sealed_payload(SECRET, b"C", 0, MESSAGE)),
    ("payload-S-7", sealed_payload(SECRET, b"S", 7, MESSAGE)),
    ("payload-C-1-empty", sealed_payload(SECRET, b"C", 1, b"")),
]


def expected():
    return "".join("%s %s\n" % (name, data.hex()) for name, data in LINES)


if __name__ == "__main__":
    fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sealed-frame.txt")
    if sys.argv[1:] == ["--check"]:
        with open(fixture) as f:
            sys.exit(0 if f.read() == expected() else 1)
    with open(fixture, "w", newline="\n") as f:
        f.write(expected())
