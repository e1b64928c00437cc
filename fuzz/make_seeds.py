#!/usr/bin/env python3
"""Writes the fuzz targets' starting corpora (fuzz/corpus/<target>/) from the
frames and files the test suite uses. Each seed is the target's leading
choice bytes, then the bytes under test. Run again after changing a
target's input layout; the fuzzer adds its own finds beside these."""
import json
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def with_crc(frame):
    crc = crc16(frame)
    return bytes(frame) + bytes([crc & 0xFF, crc >> 8])


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def modbus():
    read_sel, write_sel, block_sel = 0, 1, 2
    live = with_crc([0x01, 0x03, 156] + [(i * 37) & 0xFF for i in range(156)])
    seeds = {
        "read_2": (read_sel, 1, 2, with_crc([0x01, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78])),
        "read_78": (read_sel, 1, 78, live),
        "read_exception": (read_sel, 1, 2, with_crc([0x01, 0x83, 0x02])),
        "read_other_slave": (read_sel, 1, 2, with_crc([0x07, 0x03, 0x04, 0xAB, 0xCD, 0x12, 0x34])),
        "read_padded": (read_sel, 1, 2, with_crc([0x01, 0x03, 0x04, 0xAB, 0xCD, 0x12, 0x34, 0, 0])),
        "read_stray_byte": (read_sel, 1, 2, with_crc([0x01, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78]) + b"\x5a"),
        "write_echo": (write_sel, 1, 0, with_crc([0x01, 0x06, 0x10, 0x93, 0x00, 0x01])),
        "block_reply": (block_sel, 1, 0, with_crc([0x01, 0x10, 0x10, 0x6E, 0x00, 0x5E])),
        "block_exception": (block_sel, 1, 0, with_crc([0x01, 0x90, 0x02])),
        "noise": (read_sel, 1, 2, b"\x5a"),
    }
    for name, (sel, slave, registers, reply) in seeds.items():
        write("modbus_reply_fuzz", name, bytes([sel, slave, registers]) + reply)


def echo_reply(address, shift, markers, samples):
    reply = bytearray([address, 0xFF, 0x12, 0x34, 0x56, 0x78])
    for v in [shift] + list(markers) + list(samples):
        reply += struct.pack("<h", v)
    total = sum(struct.unpack("<%dH" % (len(reply) // 2), reply)) & 0xFFFF
    reply += struct.pack("<H", (0x10000 - total) & 0xFFFF)
    return bytes(reply)


def echo():
    seeds = {
        "four": (5, 4, echo_reply(5, -12, [1200, 2100, 3000, -1], [2048, -3, 4095, 0x7FFF])),
        "empty": (5, 0, echo_reply(5, 3, [1, 2, 3, 4], [])),
        "chunk_400": (1, 400, echo_reply(1, 0, [10, 20, 30, 40], [(i * 13) % 4096 for i in range(400)])),
        "truncated": (5, 4, echo_reply(5, 0, [0, 0, 0, 0], [1, 2, 3, 4])[:-3]),
    }
    for name, (address, count, reply) in seeds.items():
        write("echo_chunk_fuzz", name, bytes([address, count & 0xFF, count >> 8]) + reply)


def xor(data):
    x = 0
    for b in data:
        x ^= b
    return x


def hart_reply(preambles, long_address, command, data, code=0):
    reply = bytearray([0xFF] * preambles)
    start = len(reply)
    reply.append(0x86 if long_address else 0x06)
    reply += bytes([0x9A, 0x7E, 0x3C, 0x5A, 0x01]) if long_address else bytes([0x80])
    reply += bytes([command, len(data) + 2, code, 0]) + bytes(data)
    reply.append(xor(reply[start:]))
    return bytes(reply)


HART_COMMANDS = [0, 1, 2, 3, 6, 7, 8, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 128, 129, 4, 130]
IDENTITY = [254, 0x1A, 0x7E, 5, 7, 2, 13, 3 << 3, 0, 0x3C, 0x5A, 0x01, 5, 4, 0x00, 0x07, 0, 0x60, 0xA3,
            0x60, 0xA3, 1]


def hart():
    packed = bytes(range(0x41, 0x41 + 24))
    data = {
        0: IDENTITY,
        1: [0x2D] + list(struct.pack(">f", 1.25)),
        2: list(struct.pack(">ff", 12.0, 50.0)),
        3: list(struct.pack(">f", 12.0)) + sum(([0x2D] + list(struct.pack(">f", v)) for v in (1, 2, 3, 4)), []),
        6: [0, 1], 7: [0, 1], 8: [0, 1, 2, 3],
        12: list(packed), 13: list(packed[:21]), 14: [1, 2, 3, 0x2D] + list(struct.pack(">fff", 10, 0, 1)),
        15: [0, 0, 0x2D] + list(struct.pack(">fff", 10, 0, 0.5)) + [0, 0, 0],
        16: [1, 2, 3], 17: list(packed), 18: list(packed[:21]), 19: [1, 2, 3],
        20: list(b"LEVEL-TRANSMITTER-01".ljust(32, b"\0")), 22: list(b"TAG".ljust(32, b"\0")),
    }
    for command, payload in data.items():
        sel = HART_COMMANDS.index(command)
        extra = bytes(payload) if command == 17 else b""
        long_address = command != 0
        for flags, suffix in ((0x00, ""), (0x11, "_printed")):
            write("hart_reply_fuzz", "cmd%d%s" % (command, suffix),
                  bytes([sel, flags, 0, 0, 0]) + extra + hart_reply(5, long_address, command, payload))
    # Command 128: the echoed address, then the words; 129: address and count.
    for count in (4, 25):
        words = b"".join(struct.pack("<H", 0x1000 + i) for i in range(count))
        reply = hart_reply(5, True, 128, list(struct.pack("<H", 0x0120)) + list(words))
        write("hart_reply_fuzz", "cmd128_%d" % count,
              bytes([HART_COMMANDS.index(128), 0x10, 0x20, 0x01, count]) + reply)
    reply = hart_reply(5, True, 129, list(struct.pack("<HH", 0x0120, 2)))
    write("hart_reply_fuzz", "cmd129", bytes([HART_COMMANDS.index(129), 0x01, 0x20, 0x01, 2]) + reply)
    write("hart_reply_fuzz", "all_fill", bytes([0, 0, 0, 0, 0]) + b"\xff" * 40)


def meter():
    for name, text in {
        "reading": b"+4.00012345E-03\r\n",
        "negative": b"-1.23456789E-02\n",
        "ampere": b"+1.00000000E-01\n",
        "overload": b"+9.90000000E+37\n",
        "two_points": b"+4.0001.345E-03\n",
        "short": b"+4.0\n",
    }.items():
        write("meter_reading_fuzz", name, text)


def settings():
    write("settings_file_fuzz", "tool", (
        "[TAVRO]\nMotor Offset=225\n\"\"=7\n產品名稱=液位計\nid=1\nport=COM1\nbaudrate=9600\n"
        "[PORTS]\nCOM1=/dev/ttyUSB0\nCOM3=/dev/serial/by-id/usb-meter\n"
        "[LINE]\nFastMode=ON\n[INTERNET]\nSTATUS=CLOSE\n"
        "[RECORDS]\nSERVER=host=records.line port=5432 dbname=tavro user=bench\n").encode())
    write("settings_file_fuzz", "edited_crlf", b"; edited\r\n[INTERNET]\r\nSTATUS = OPEN\r\n\r\nkey without section\r\n")
    write("settings_file_fuzz", "empty", b"")


def journal_record(stamp, d1, d2, samples):
    body = struct.pack("<IH", 0x4A4D5654, len(stamp)) + stamp + struct.pack("<ffI", d1, d2, len(samples))
    body += struct.pack("<%dh" % len(samples), *samples)
    h = 2166136261
    for b in body:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return body + struct.pack("<I", h)


def journal():
    one = journal_record(b"2026/03/01 08:00:00", 1.5, 2.5, [100, -200, 300, 4095])
    two = journal_record(b"2026/03/01 08:00:30", 1.6, 2.4, [(i * 7) % 4096 for i in range(64)])
    for name, flags, data in (
        ("two_columns", 0, one + two),
        ("two_columns_saved", 0x0F, one + two),
        ("cut_in_record", 0, one + two[: len(two) // 2]),
        ("cut_in_header", 0x0F, one + two[:5]),
        ("empty", 0x0F, b""),
    ):
        write("monitor_journal_fuzz", name, bytes([flags]) + data)


# The files: a dataset as the tool saved it from the simulated transmitter
# (fuzz/seeds/), recipes around it, golden curves of a synthetic curve.
def dataset_seed():
    with open(os.path.join(HERE, "seeds", "dataset_TDR6-CA-1.json"), "rb") as f:
        return f.read()


def datasets():
    saved = dataset_seed()
    write("dataset_file_fuzz", "saved", saved)
    parsed = json.loads(saved)
    parsed["parameters"] = parsed["parameters"][:3]
    write("dataset_file_fuzz", "three", json.dumps(parsed).encode())
    write("dataset_file_fuzz", "typed", json.dumps({
        "format": "tavro-dataset", "version": 1,
        "parameters": [{"register": 4233, "name": "Max Level", "value": "1234.50"}]}).encode())


def recipes():
    dataset = json.loads(dataset_seed())
    settings = [{"field": 54, "name": "Probe Length", "value": "6000"},
                {"field": 57, "name": "Delay Time", "value": "3"},
                {"field": 66, "name": "Tolerance", "value": "0.1"}]
    write("recipe_file_fuzz", "whole", json.dumps({
        "format": "tavro-recipe", "version": 1, "model": "TDR6-CA", "settings": settings,
        "output": "Output 1", "dataset": dataset}).encode())
    small = dict(dataset)
    small["parameters"] = dataset["parameters"][-4:]
    write("recipe_file_fuzz", "small", json.dumps({
        "format": "tavro-recipe", "version": 1, "model": "TDR6-CA", "settings": settings[:1],
        "dataset": small}).encode())


def goldens():
    first, count = 1000, 400
    pulses = ((1100, 900.0), (1250, 500.0), (1350, 700.0))
    median = []
    for k in range(count):
        i = first + k
        median.append(round(2048 + sum(h * math.exp(-0.5 * ((i - at) / 11.0) ** 2) for at, h in pulses), 1))
    for name, margin in (("band_30", 30), ("band_0", 0)):
        write("golden_file_fuzz", name, json.dumps({
            "format": "tavro-echo-golden", "version": 1, "model": "TDR6-CA",
            "built": "2026-03-01T10:00:00.000Z", "curves": 5, "first": first, "margin": margin,
            "markers": [1050, 1150, 1300, 1390],
            "limits": {"insideBandMin": 99.5, "positionMm": 2, "amplitudePercent": 15, "peakThreshold": 100},
            "median": median, "lower": [v - margin - 5 for v in median],
            "upper": [v + margin + 5 for v in median]}).encode())


if __name__ == "__main__":
    for make in (modbus, echo, hart, meter, settings, journal, datasets, recipes, goldens):
        make()
    sys.exit(0)
