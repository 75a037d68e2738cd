#!/usr/bin/env python3
"""Compares the Windows DLL's rendered note with the Linux build's, sample for sample.

compare-audio.py LINUX.wav WINDOWS.f32 BOUND
LINUX.wav is a 32-bit float WAV from quorvelan-render (delay kept, left channel compared);
WINDOWS.f32 holds the left channel wincheck wrote. Prints the largest difference; exit 1 when it
exceeds BOUND or the files are unusable.
"""
import array
import struct
import sys


def wav_left(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    pos, channels, bits, samples = 12, 0, 0, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            channels, bits = struct.unpack_from("<H", body, 2)[0], struct.unpack_from("<H", body, 14)[0]
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if samples is None or bits != 32 or channels < 1:
        raise ValueError(path + ": expected 32-bit float samples")
    values = array.array("f")
    values.frombytes(samples[:len(samples) // 4 * 4])
    return values[::channels]


def main():
    linux_path, windows_path, bound = sys.argv[1], sys.argv[2], float(sys.argv[3])
    linux = wav_left(linux_path)
    windows = array.array("f")
    windows.frombytes(open(windows_path, "rb").read())
    n = min(len(linux), len(windows))
    if n < 44100 or max(abs(v) for v in windows[:n]) == 0.0:
        print(f"compare-audio: {windows_path}: {n} comparable samples, or silence")
        return 1
    worst, at = max((abs(linux[i] - windows[i]), i) for i in range(n))
    identical = sum(1 for i in range(n) if linux[i] == windows[i])
    where = f" at sample {at}" if worst > 0.0 else ""
    print(f"compare-audio: {windows_path}: {n} samples, {identical} identical, "
          f"largest difference {worst:.3g}{where} (bound {bound:g})")
    return 0 if worst <= bound else 1


if __name__ == "__main__":
    sys.exit(main())
