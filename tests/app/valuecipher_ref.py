#!/usr/bin/env python3
"""Independent encoder/decoder of the settings cipher text, for cross-checks.

Reads one request per line from standard input and answers each with a line:

  enc <key hex> <compression 0..2> <integrity 0..2> <plain hex>  -> Base64 text
  dec <key hex> <base64 text>  -> plain bytes in hex, or "error <n>"
                                  (2 wrong version, 3 integrity failed)

An empty plain text is written as "-", both ways.
"""
import base64
import hashlib
import os
import struct
import sys
import zlib


def crc16_x25(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def q_compress(data):
    # Qt gives only the zero size prefix for empty input.
    if not data:
        return b"\0\0\0\0"
    return struct.pack(">I", len(data)) + zlib.compress(data, 9)


def q_uncompress(data):
    return zlib.decompress(data[4:]) if len(data) > 4 else b""


def key_bytes(key_hex):
    key = int(key_hex, 16)
    return [(key >> (8 * i)) & 0xFF for i in range(8)]


def encrypt(key, compression, integrity, plain):
    payload, flags = plain, 0
    if compression == 1:
        payload, flags = q_compress(plain), 1
    elif compression == 0:
        packed = q_compress(plain)
        if len(packed) < len(plain):
            payload, flags = packed, 1
    check = b""
    if integrity == 1:
        flags |= 2
        check = struct.pack(">H", crc16_x25(payload))
    elif integrity == 2:
        flags |= 4
        check = hashlib.sha1(payload).digest()
    block = bytes([os.urandom(1)[0]]) + check + payload
    out, last = bytearray(), 0
    for p, b in enumerate(block):
        c = b ^ key[p % 8] ^ last
        out.append(c)
        last = c
    return bytes([3, flags]) + bytes(out)


def decrypt(key, cipher):
    if cipher[0] != 3:
        return 2, b""
    flags, block, last = cipher[1], bytearray(), 0
    for p, c in enumerate(cipher[2:]):
        block.append(c ^ last ^ key[p % 8])
        last = c
    block = bytes(block[1:])
    if flags & 2:
        if crc16_x25(block[2:]) != struct.unpack(">H", block[:2])[0]:
            return 3, b""
        block = block[2:]
    elif flags & 4:
        if hashlib.sha1(block[20:]).digest() != block[:20]:
            return 3, b""
        block = block[20:]
    if flags & 1:
        block = q_uncompress(block)
    return 0, block


def answer(args):
    key = key_bytes(args[1])
    if args[0] == "enc":
        plain = b"" if args[4] == "-" else bytes.fromhex(args[4])
        return base64.b64encode(encrypt(key, int(args[2]), int(args[3]), plain)).decode()
    error, plain = decrypt(key, base64.b64decode(args[2]))
    return "error %d" % error if error else (plain.hex() or "-")


if __name__ == "__main__":
    for line in sys.stdin:
        if line.strip():
            print(answer(line.split()), flush=True)
