#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_Analysis to tests/data/fuzz_corpus_analysis (the byte layout is
described at the top of fuzz_Analysis.cpp): signals that find laps, that find none, and that break
arithmetic."""
import math
import pathlib
import struct

NAN, INF, NEG_INF = 32767, 32766, 32765


def seed(samples, grid=0, shortest=0, longest=0, row=255, value_scale=0, stamp_scale=0, first=1,
         unit=0, sectors=3, laps=0, match=0, split=128):
    header = bytes([grid, shortest, longest, row, value_scale, stamp_scale, first, unit, sectors, laps,
                    match, split])
    return header + b"".join(struct.pack("<hh", value, step) for value, step in samples)


def tenths(speeds, step=100):
    return [(round(10 * v), step) for v in speeds]


folder = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "fuzz_corpus_analysis"
folder.mkdir(parents=True, exist_ok=True)

# About one lap with a speed ramp, from the second row: every repeat correlates below zero.
ramp = [40 + t + 15 * math.sin(2 * math.pi * t / 30) + 10 * math.sin(2 * math.pi * t / 6)
        for t in (0.1 * i for i in range(1, 315))]
(folder / "one_lap_speed_ramp").write_bytes(seed(tenths(ramp), row=0))

# Eight laps of 15 s from row 20, cut into four laps of two sessions for the statistics.
wave = [40 + 30 * math.sin(2 * math.pi * 0.1 * i / 15) for i in range(1200)]
(folder / "laps_of_15_s").write_bytes(seed(tenths(wave), row=20, laps=3, sectors=4))

# The same at 50 samples a second with speed missing now and then and a stamp that goes back.
samples = tenths([40 + 30 * math.sin(2 * math.pi * 0.02 * i / 15) for i in range(3000)], step=20)
for i in range(7, len(samples), 97):
    samples[i] = (32760, 20)
samples[500] = (samples[500][0], -40)
(folder / "laps_at_50_hz_with_gaps").write_bytes(seed(samples, grid=3, row=255, unit=1, laps=2, split=100))

# Values and stamps that are not numbers, infinite or huge, between ordinary ones.
odd = [(100, 100), (NAN, 100), (INF, 100), (NEG_INF, 0), (32764, -100), (32763, NAN), (32762, INF),
       (32761, 100), (250, 32764), (300, 100)]
(folder / "not_numbers").write_bytes(seed(odd * 8, value_scale=1, unit=4, sectors=255, laps=5, match=7))

# Two samples; one sample; none.
(folder / "two_samples").write_bytes(seed([(100, 1), (200, 1)], grid=4, stamp_scale=2, row=1, sectors=0))
(folder / "one_sample").write_bytes(seed([(100, 100)], row=254, first=3))
(folder / "header_only").write_bytes(seed([], grid=6, shortest=6, longest=6, first=4))
