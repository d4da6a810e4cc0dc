#!/usr/bin/env python3
"""Writes the sample parameter files of a small ship's plant.

    python3 make_sample.py          write every sample file, then check them
    python3 make_sample.py --check  only re-read and check the written files

The catalog below holds all 512 parameters of the larger KEL 700 variant with
the settings of a 440 V / 60 Hz diesel generator; each sample device lists
only where it differs. The generated files are committed, so nothing at
build time needs Python. Standard library only.
"""

import argparse
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent

DEC, HEX = "dec", "hex"
ENCODING = "cp1252"
EOL = "\r\n"
FULL_COUNT = 512
SMALL_COUNT = 192

# The loader accepts a file as a full source only when these four
# descriptions match to the character, leading blank included.
VALIDITY_TEXTS = {
    1: " ANSI 50: Instantaneous Overcurrent (Step 1)[%]",
    61: " ANSI 37: Underload PREALARM [%]",
    83: " Startfailure [s]",
    144: " Stopfailure -Function",
}


def reserve(first, last=None):
    """Catalog rows of parameters that no page shows."""
    last = first if last is None else last
    return [(n, DEC, 0, 32767, 0, f" Reserve {n}") for n in range(first, last + 1)]


# ActionWord bits, for reading the hex defaults below:
# 0x01 Operating, 0x02 Trip, 0x04 Deexcitation, 0x08 Engine Stop,
# 0x10 Local Quit, 0x20 Start Passing, 0x40 Block, 0x80 BusBarBlock.
# Delays are in the unit the description names (*10ms, *0.1s, s).
CATALOG = [
    # No.  kind  default  max     min    description
    (1,   DEC,   300,    800,    100,   " ANSI 50: Instantaneous Overcurrent (Step 1)[%]"),
    (2,   DEC,   5,      10000,  0,     " ANSI 50: Instantaneous Overcurrent (Step 1) Trip Delay [*10ms]"),
    (3,   DEC,   200,    800,    100,   " ANSI 50: Instantaneous Overcurrent (Step 2)[%]"),
    (4,   DEC,   30,     10000,  0,     " ANSI 50: Instantaneous Overcurrent (Step 2) Trip Delay [*10ms]"),
    (5,   DEC,   10,     100,    1,     " ANSI 50S: Stator Protection, breaker open [%]"),
    (6,   DEC,   50,     9999,   0,     " ANSI 50S: Stator Protection Trip Delay [*10ms]"),
    (7,   DEC,   115,    300,    50,    " ANSI 51: Overcurrent (Def.Time) [*0.01 A]"),
    (8,   DEC,   200,    9999,   1,     " ANSI 51: Overcurrent (Def.Time) Trip Delay [*0.1s]"),
    (9,   DEC,   105,    300,    50,    " ANSI 51: Overcurrent (Def.Time) PREALARM [*0.01 A]"),
    (10,  DEC,   50,     9999,   1,     " ANSI 51: Overcurrent (Def.Time) PREALARM Trip Delay [*0.1s]"),
    (11,  DEC,   30,     100,    5,     " ANSI 46: Unbalanced Current [%]"),
    (12,  DEC,   500,    30000,  0,     " ANSI 46: Unbalanced Current Trip Delay [*10ms]"),
    (13,  DEC,   15,     100,    5,     " ANSI 46: Unbalanced Current PREALARM [%]"),
    (14,  DEC,   1000,   30000,  0,     " ANSI 46: Unbalanced Current PREALARM Trip Delay [*10ms]"),
    (15,  DEC,   80,     100,    30,    " ANSI 27: Undervoltage [%]"),
    (16,  DEC,   300,    30000,  0,     " ANSI 27: Undervoltage Trip Delay [*10ms]"),
    (17,  DEC,   90,     100,    30,    " ANSI 27: Undervoltage PREALARM [%]"),
    (18,  DEC,   500,    30000,  0,     " ANSI 27: Undervoltage PREALARM Trip Delay [*10ms]"),
    (19,  DEC,   110,    150,    100,   " ANSI 59: Overvoltage [%]"),
    (20,  DEC,   200,    30000,  0,     " ANSI 59: Overvoltage Trip Delay [*10ms]"),
    (21,  DEC,   106,    150,    100,   " ANSI 59: Overvoltage PREALARM [%]"),
    (22,  DEC,   500,    30000,  0,     " ANSI 59: Overvoltage PREALARM Trip Delay [*10ms]"),
    (23,  DEC,   95,     100,    80,    " ANSI 81L: Underfrequency [%]"),
    (24,  DEC,   500,    30000,  0,     " ANSI 81L: Underfrequency Trip Delay [*10ms]"),
    (25,  DEC,   97,     100,    80,    " ANSI 81L: Underfrequency PREALARM [%]"),
    (26,  DEC,   1000,   30000,  0,     " ANSI 81L: Underfrequency PREALARM Trip Delay [*10ms]"),
    (27,  DEC,   105,    120,    100,   " ANSI 81H: Overfrequency [%]"),
    (28,  DEC,   500,    30000,  0,     " ANSI 81H: Overfrequency Trip Delay [*10ms]"),
    (29,  DEC,   103,    120,    100,   " ANSI 81H: Overfrequency PREALARM [%]"),
    (30,  DEC,   1000,   30000,  0,     " ANSI 81H: Overfrequency PREALARM Trip Delay [*10ms]"),
    (31,  DEC,   8,      100,    1,     " ANSI 32: Reverse Power [%]"),
    (32,  DEC,   500,    30000,  0,     " ANSI 32: Reverse Power Trip Delay [*10ms]"),
    (33,  DEC,   4,      100,    1,     " ANSI 32: Reverse Power PREALARM [%]"),
    (34,  DEC,   1000,   30000,  0,     " ANSI 32: Reverse Power PREALARM Trip Delay [*10ms]"),
    *reserve(35, 36),
    (37,  DEC,   100,    200,    50,    " Preferential Trip Step 1: Current Threshold [%]"),
    (38,  DEC,   97,     100,    80,    " Preferential Trip Step 1: Frequency Threshold [%]"),
    (39,  DEC,   105,    200,    50,    " Preferential Trip Step 2: Current Threshold [%]"),
    (40,  DEC,   96,     100,    80,    " Preferential Trip Step 2: Frequency Threshold [%]"),
    (41,  DEC,   110,    200,    50,    " Preferential Trip Step 3: Current Threshold [%]"),
    (42,  DEC,   95,     100,    80,    " Preferential Trip Step 3: Frequency Threshold [%]"),
    (43,  DEC,   115,    200,    50,    " Preferential Trip Step 4: Current Threshold [%]"),
    (44,  DEC,   94,     100,    80,    " Preferential Trip Step 4: Frequency Threshold [%]"),
    (45,  DEC,   120,    200,    50,    " Preferential Trip Step 5: Current Threshold [%]"),
    (46,  DEC,   93,     100,    80,    " Preferential Trip Step 5: Frequency Threshold [%]"),
    (47,  DEC,   100,    9999,   1,     " ANSI 51N: Earth Fault Current [*0.01 A]"),
    (48,  DEC,   20,     30000,  0,     " ANSI 51N: Earth Fault Trip Delay [*0.1s]"),
    (49,  DEC,   50,     9999,   1,     " ANSI 51N: Earth Fault Current PREALARM [*0.01 A]"),
    (50,  DEC,   50,     30000,  0,     " ANSI 51N: Earth Fault PREALARM Trip Delay [*0.1s]"),
    (51,  DEC,   30,     100,    5,     " ANSI 59N: Voltage Displacement [%]"),
    (52,  DEC,   100,    30000,  0,     " ANSI 59N: Voltage Displacement Trip Delay [*0.1s]"),
    (53,  DEC,   20,     100,    5,     " ANSI 59N: Voltage Displacement PREALARM [%]"),
    (54,  DEC,   300,    30000,  0,     " ANSI 59N: Voltage Displacement PREALARM Trip Delay [*0.1s]"),
    (55,  DEC,   30,     100,    5,     " ANSI 40: Field Failure (Underexcitation) [%]"),
    (56,  DEC,   200,    30000,  0,     " ANSI 40: Field Failure Trip Delay [*10ms]"),
    (57,  DEC,   20,     100,    5,     " ANSI 40: Field Failure PREALARM [%]"),
    (58,  DEC,   500,    30000,  0,     " ANSI 40: Field Failure PREALARM Trip Delay [*10ms]"),
    (59,  DEC,   10,     100,    0,     " ANSI 37: Underload [%]"),
    (60,  DEC,   60,     3600,   0,     " ANSI 37: Underload Trip Delay [s]"),
    (61,  DEC,   15,     100,    0,     " ANSI 37: Underload PREALARM [%]"),
    (62,  DEC,   120,    3600,   0,     " ANSI 37: Underload PREALARM Trip Delay [s]"),
    (63,  DEC,   100,    30000,  0,     " PMS: Start Condition 1, Total Spare Power below [kW]"),
    (64,  DEC,   100,    30000,  0,     " PMS: Start Condition 1 Delay [0.1s]"),
    (65,  DEC,   20,     30000,  0,     " PMS: Start Condition 2, Total Spare Power below [kW]"),
    (66,  DEC,   20,     30000,  0,     " PMS: Start Condition 2 Delay [0.1s]"),
    (67,  DEC,   200,    30000,  0,     " PMS: Stop Condition, Total Spare Power above Rated Power plus [kW]"),
    (68,  DEC,   300,    30000,  0,     " PMS: Stop Condition Delay [0.1s]"),
    (69,  DEC,   0,      30000,  0,     " Consumer 1: Maximum Apparent Power [kVA]"),
    (70,  DEC,   0,      30000,  0,     " Consumer 1: Current Transformer Ratio [A:1A]"),
    (71,  DEC,   0,      30000,  0,     " Consumer 2: Maximum Apparent Power [kVA]"),
    (72,  DEC,   0,      30000,  0,     " Consumer 2: Current Transformer Ratio [A:1A]"),
    (73,  DEC,   0,      30000,  0,     " Consumer 3: Maximum Apparent Power [kVA]"),
    (74,  DEC,   0,      30000,  0,     " Consumer 3: Current Transformer Ratio [A:1A]"),
    (75,  DEC,   0,      30000,  0,     " Consumer 4: Maximum Apparent Power [kVA]"),
    (76,  DEC,   0,      30000,  0,     " Consumer 4: Current Transformer Ratio [A:1A]"),
    (77,  DEC,   0,      30000,  0,     " Consumer 5: Maximum Apparent Power [kVA]"),
    (78,  DEC,   0,      30000,  0,     " Consumer 5: Current Transformer Ratio [A:1A]"),
    (79,  DEC,   0,      30000,  0,     " Consumer 6: Maximum Apparent Power [kVA]"),
    (80,  DEC,   0,      30000,  0,     " Consumer 6: Current Transformer Ratio [A:1A]"),
    (81,  DEC,   100,    30000,  1,     " ANSI 51: Overcurrent (Inv.Time) Constant K [*10ms]"),
    (82,  DEC,   200,    30000,  1,     " ANSI 51: Overcurrent (Inv.Time) PREALARM Constant K [*10ms]"),
    (83,  DEC,   15,     300,    1,     " Startfailure [s]"),
    (84,  DEC,   10,     300,    1,     " Stopfailure: breaker open and voltage below 10% within [s]"),
    (85,  DEC,   0,      100,    -100,  " Correction of Generator Voltage12 [0,1%]"),
    (86,  DEC,   0,      100,    -100,  " Correction of Generator Voltage23 [0,1%]"),
    (87,  DEC,   6000,   30000,  100,   " Synchronisation Failure: breaker closed within [*0.01s]"),
    (88,  DEC,   0,      100,    -100,  " Correction of Generator Voltage13 [0,1%]"),
    (89,  DEC,   0,      9999,   0,     " Premagnetization: Rated Current IE [A]"),
    (90,  DEC,   30,     600,    0,     " Synchronisation time START PASSING [s]"),
    (91,  HEX,   0x0000, 0xFFFF, 0x0000, " ANSI 67N: Direction [*11,25°] (high byte); Down3 busbar (low byte)"),
    (92,  DEC,   500,    1000,   0,     " Dynamical Power Reduction: Lower Limit [*0.1%]"),
    (93,  DEC,   50,     1000,   1,     " Load Sharing Ramp [*0.1%/s]"),
    (94,  DEC,   150,    500,    50,    " ANSI 87: Second Harmonics Threshold [*0.1%]"),
    (95,  DEC,   20,     999,    0,     " ANSI 87: Tripping Characteristic ku [%]"),
    (96,  DEC,   25,     999,    0,     " ANSI 87: Tripping Characteristic a1 [%]"),
    (97,  DEC,   100,    999,    0,     " ANSI 87: Tripping Characteristic v1 [%]"),
    (98,  DEC,   50,     999,    0,     " ANSI 87: Tripping Characteristic a2 [%]"),
    (99,  DEC,   300,    999,    0,     " ANSI 87: Tripping Characteristic v2 [%]"),
    (100, DEC,   30,     600,    0,     " ANSI 50/51LR: Start Block after breaker closing [*0.1s]"),
    # 101/102: 0x0100 Start Block, 0x0200 Voltage Restrained, 0x0400
    # BusBarConnect, 0x1000 TripTieBreaker; 104: 0x8000 Pref. Trip Extension.
    (101, HEX,   0x0087, 0xFFFF, 0x0000, " ANSI 50: Instantaneous Overcurrent (Step 1) -Function"),
    (102, HEX,   0x0003, 0xFFFF, 0x0000, " ANSI 50: Instantaneous Overcurrent (Step 2) -Function"),
    (103, HEX,   0x0307, 0xFFFF, 0x0000, " ANSI 50S: Stator Protection -Function / Max. generators on busbar"),
    (104, HEX,   0x0003, 0xFFFF, 0x0000, " ANSI 51: Overcurrent (Def.Time) -Function"),
    (105, HEX,   0x0001, 0xFFFF, 0x0000, " ANSI 51: Overcurrent (Def.Time) PREALARM -Function"),
    (106, HEX,   0x0003, 0xFFFF, 0x0000, " ANSI 46: Unbalanced Current -Function"),
    (107, HEX,   0x0001, 0xFFFF, 0x0000, " ANSI 46: Unbalanced Current PREALARM -Function"),
    (108, HEX,   0x0003, 0xFFFF, 0x0000, " ANSI 27: Undervoltage -Function"),
    (109, HEX,   0x0001, 0xFFFF, 0x0000, " ANSI 27: Undervoltage PREALARM -Function"),
    (110, HEX,   0x0007, 0xFFFF, 0x0000, " ANSI 59: Overvoltage -Function"),
    (111, HEX,   0x0001, 0xFFFF, 0x0000, " ANSI 59: Overvoltage PREALARM -Function"),
    (112, HEX,   0x0003, 0xFFFF, 0x0000, " ANSI 81L: Underfrequency -Function"),
    (113, HEX,   0x0001, 0xFFFF, 0x0000, " ANSI 81L: Underfrequency PREALARM -Function"),
    (114, HEX,   0x0003, 0xFFFF, 0x0000, " ANSI 81H: Overfrequency -Function"),
    (115, HEX,   0x0001, 0xFFFF, 0x0000, " ANSI 81H: Overfrequency PREALARM -Function"),
    (116, HEX,   0x0003, 0xFFFF, 0x0000, " ANSI 32: Reverse Power -Function"),
    (117, HEX,   0x0001, 0xFFFF, 0x0000, " ANSI 32: Reverse Power PREALARM -Function"),
    (118, DEC,   0,      999,    -999,  " Adjustment S-Coil"),
    (119, DEC,   500,    30000,  0,     " Preferential Trip Step 1: Trip Delay [*10ms]"),
    (120, DEC,   1000,   30000,  0,     " Preferential Trip Step 2: Trip Delay [*10ms]"),
    (121, DEC,   1500,   30000,  0,     " Preferential Trip Step 3: Trip Delay [*10ms]"),
    (122, DEC,   2000,   30000,  0,     " Preferential Trip Step 4: Trip Delay [*10ms]"),
    (123, DEC,   2500,   30000,  0,     " Preferential Trip Step 5: Trip Delay [*10ms]"),
    # 124/125: 0x0100 51N, 0x0200 87N, 0x0400 67N.
    (124, HEX,   0x0103, 0xFFFF, 0x0000, " ANSI 51N/87N/67N: Earth Fault Protection -Function"),
    (125, HEX,   0x0101, 0xFFFF, 0x0000, " ANSI 51N/87N/67N: Earth Fault Protection PREALARM -Function"),
    (126, HEX,   0x0003, 0xFFFF, 0x0000, " ANSI 59N: Voltage Displacement -Function"),
    (127, HEX,   0x0000, 0xFFFF, 0x0000, " ANSI 59N: Voltage Displacement PREALARM -Function"),
    (128, HEX,   0x0007, 0xFFFF, 0x0000, " ANSI 40: Field Failure -Function"),
    (129, HEX,   0x0001, 0xFFFF, 0x0000, " ANSI 40: Field Failure PREALARM -Function"),
    (130, HEX,   0x0001, 0xFFFF, 0x0000, " ANSI 37: Underload -Function"),
    (131, HEX,   0x0001, 0xFFFF, 0x0000, " ANSI 37: Underload PREALARM -Function"),
    # Bits 8-14: trip delay in steps of 3.2 ms; 0x8000: off while breaker open.
    (132, HEX,   0x0A00, 0xFFFF, 0x0000, " ANSI 87: Differential Protection -Function / Trip Delay [3,2ms]"),
    (133, DEC,   0,      1000,   -1000, " Analog Output 1: Offset Voltage [*0.01 V]"),
    (134, DEC,   400,    2000,   0,     " Analog Output 2: Offset Current [*0.01 mA]"),
    (135, DEC,   0,      100,    -100,  " Correction of Mains Voltage12 [0,1%]"),
    (136, HEX,   0x0001, 0xFFFF, 0x0000, " Linebreak Failure (Engine Failure signal) -Function"),
    # 137/138: 0x0100 negative input logic.
    (137, HEX,   0x0000, 0xFFFF, 0x0000, " Spare Alarm 1 -Function"),
    (138, HEX,   0x0000, 0xFFFF, 0x0000, " Spare Alarm 2 -Function"),
    (139, HEX,   0x0041, 0xFFFF, 0x0000, " Voltage Channel Failure -Function"),
    (140, HEX,   0x0001, 0xFFFF, 0x0000, " Governor-motor Failure -Function"),
    # High bytes: 141 start attempts, 142 minutes, 143 start pulses.
    (141, HEX,   0x0303, 0xFFFF, 0x0000, " ANSI 51/66: Overcurrent (Inv.Time) -Function / Start attempts"),
    (142, HEX,   0x0A00, 0xFFFF, 0x0000, " ANSI 51/66: Overcurrent (Inv.Time) PREALARM -Function / Start time [min]"),
    (143, HEX,   0x0321, 0xFFFF, 0x0000, " ANSI 66: Startfailure -Function / Number of start pulses"),
    (144, HEX,   0x0001, 0xFFFF, 0x0000, " Stopfailure -Function"),
    (145, HEX,   0x0001, 0xFFFF, 0x0000, " No Generator available -Function"),
    (146, HEX,   0x0043, 0xFFFF, 0x0000, " ANSI 47: Phase Failure and Phase Sequence -Function"),
    # 0x0100 manual, 0x0200 automatic; 0x0400-0x8000 options (0x1000 pre-magnetization).
    (147, HEX,   0x0223, 0xFFFF, 0x0000, " ANSI 25: Synchronisation Failure -Function / Synchronising Mode"),
    # 0x0100-0x1000: monitored signal pairs.
    (148, HEX,   0x0C41, 0xFFFF, 0x0000, " Breaker Monitoring -Function"),
    (149, HEX,   0x0001, 0xFFFF, 0x0000, " Supply Voltage WOB1 -Function"),
    (150, HEX,   0x0001, 0xFFFF, 0x0000, " Supply Voltage WOB2 -Function"),
    (151, HEX,   0x0001, 0xFFFF, 0x0000, " CAN 0 Failure -Function"),
    (152, HEX,   0x0001, 0xFFFF, 0x0000, " CAN 1 Failure -Function"),
    (153, HEX,   0x0001, 0xFFFF, 0x0000, " CAN 2 Failure -Function"),
    (154, HEX,   0x0000, 0xFFFF, 0x0000, " CAN 4 Failure -Function / Panel options"),
    (155, HEX,   0x0041, 0xFFFF, 0x0000, " FLASH Memory Failure -Function"),
    (156, HEX,   0x0041, 0xFFFF, 0x0000, " EEPROM Checksum Fault -Function"),
    (157, HEX,   0x0001, 0xFFFF, 0x0000, " Protection Software Checksum -Function"),
    (158, HEX,   0x0027, 0xFFFF, 0x0000, " Engine Failure -Function"),
    (159, DEC,   30,     100,    0,     " Droop at CAN1/CAN2 Failure [0.1%]"),
    (160, DEC,   440,    15000,  100,   " Rated Voltage [V]"),
    (161, HEX,   0x0101, 0xFFFF, 0x0000, " Device number / device type"),
    (162, HEX,   0x000D, 0xFFFF, 0x0000, " Busbar Up/Down2 (high byte), Down (low byte)"),
    (163, DEC,   1640,   30000,  1,     " Rated Current [A]"),
    (164, DEC,   1000,   30000,  1,     " Rated Power [kW]"),
    (165, DEC,   600,    650,    450,   " Rated Frequency [0.1 Hz]"),
    (166, DEC,   100,    30000,  100,   " Voltage Transformation Ratio [V:100V]"),
    (167, DEC,   2000,   30000,  1,     " Current Transformer Ratio Prim. S [A:1A]"),
    (168, DEC,   2000,   30000,  0,     " Current Transformer Ratio Sec. 1D [A:1A]"),
    (169, DEC,   0,      30000,  0,     " Current Transformer Ratio Sec. 2E [A:1A]"),
    (170, DEC,   100,    1000,   0,     " Power/Frequency Control: Amplification Power [%]"),
    (171, DEC,   100,    1000,   0,     " Power/Frequency Control: Amplification Frequency [%]"),
    (172, DEC,   10,     200,    0,     " Power/Frequency Control: Deadband [0.1%]"),
    (173, DEC,   100,    5000,   20,    " Power/Frequency Control: Minimum Pulse Duration [ms]"),
    (174, DEC,   1000,   30000,  100,   " Power/Frequency Control: Pulse Interval [ms]"),
    (175, DEC,   0,      1000,   0,     " Topload [0.1%]"),
    (176, DEC,   1800,   30000,  0,     " Engine Cooldown Time [*0.1s]"),
    (177, DEC,   0,      3599,   0,     " Displacement Angle Secondary Coil 1 [0.1°]"),
    (178, DEC,   0,      3599,   0,     " Displacement Angle Secondary Coil 2 [0.1°]"),
    (179, DEC,   440,    15000,  100,   " Rated Secondary Voltage 1 [V]"),
    (180, DEC,   0,      15000,  0,     " Rated Secondary Voltage 2 [V]"),
    (181, DEC,   80,     99,     5,     " ANSI 25: Phase Angle [*0.1°]"),
    (182, DEC,   5,      20,     1,     " ANSI 25: Voltage Difference [%]"),
    (183, DEC,   20,     200,    5,     " ANSI 25: Frequency Difference [*0.01%]"),
    (184, DEC,   10,     50,     1,     " ANSI 25: Beat-Voltage [%]"),
    (185, DEC,   85,     100,    50,    " Switch-on Release [%]"),
    (186, DEC,   1000,   1000,   0,     " Analog Output 1: Voltage at Rated Power [*0.01 V]"),
    (187, DEC,   1600,   2000,   0,     " Analog Output 2: Current at Rated Current [*0.01 mA]"),
    # Low byte first QAT, high byte second: 0x01 QAT 701, 0x02 QAT 702,
    # 0x04 QAT 704, none set QAT 700.
    (188, HEX,   0x0000, 0xFFFF, 0x0000, " QAT Configuration"),
    # 0x01 blackout start, 0x02 load monitor, 0x04 operation mode selection,
    # 0x40 Down3 on breakers, 0x80 disconnection of unloaded busbars.
    (189, HEX,   0x0007, 0xFFFF, 0x0000, " ANSI 76: Blackout Start, Load Monitor and PMS options"),
    (190, DEC,   20,     999,    0,     " ANSI 76: Blackout Start Delay [0.1s]"),
    (191, DEC,   5000,   30000,  100,   " ZCT Transformer Ratio [*0.01A:1A]"),
    (192, DEC,   50,     1000,   0,     " Amplification Synchronising Control [%]"),
    (193, HEX,   0x0000, 0xFFFF, 0x0000, " EEPROM Checksum"),
    *reserve(194),
    (195, DEC,   0,      32767,  0,     " Reserve 195 (checksum supervision)"),
    (196, DEC,   0,      9,      0,     " Operation Hours Equivalent (OHE)"),
    (197, DEC,   0,      32767,  0,     " Reserve 197 (power management)"),
    (198, DEC,   1000,   1000,   0,     " Load Limit [0.1%]"),
    (199, DEC,   1,      99,     0,     " Start Priority"),
    *reserve(200),
    (201, DEC,   100,    9999,   0,     " Voltage Control: Amplification Reactive Power [0.1%]"),
    (202, DEC,   100,    9999,   0,     " Voltage Control: Amplification Voltage [%]"),
    (203, DEC,   10,     500,    0,     " Voltage Control: Deadband [0.1%]"),
    (204, DEC,   100,    5000,   20,    " Voltage Control: Minimum Pulse Duration [ms]"),
    (205, DEC,   1000,   9999,   100,   " Voltage Control: Pulse Interval [ms]"),
    (206, DEC,   50,     9999,   0,     " Voltage Control: Amplification Synchronisation [%]"),
    (207, DEC,   1000,   1100,   900,   " Voltage Control: Voltage Factor, setpoint [0.1%]"),
    (208, HEX,   0x0001, 0xFFFF, 0x0000, " Voltage Control Status"),
    (209, DEC,   1000,   1100,   900,   " Voltage Control: Voltage Factor, mains setpoint [0.1%]"),
    (210, HEX,   0x0001, 0xFFFF, 0x0000, " CAN-Telegrams"),
    (211, HEX,   0x0010, 0xFFFF, 0x0000, " Shore Connection and Preferential-Trip-messages"),
    *reserve(212),
    (213, HEX,   0x0000, 0xFFFF, 0x0000, " Preferential Trip via CAN"),
    (214, DEC,   0,      30000,  0,     " Synchronisation Delay Time [*0.01s]"),
    *reserve(215),
    (216, DEC,   1250,   9999,   0,     " Apparent Load Limit [kVAr]"),
    (217, HEX,   0x0000, 0xFFFF, 0x0000, " CAN Monitoring: expected devices 49-64"),
    (218, HEX,   0x0000, 0xFFFF, 0x0000, " CAN Monitoring: expected devices 33-48"),
    (219, HEX,   0x0000, 0xFFFF, 0x0000, " CAN Monitoring: expected devices 17-32"),
    (220, HEX,   0x0000, 0xFFFF, 0x0000, " CAN Monitoring: expected devices 1-16"),
    (221, DEC,   1,      23,     0,     " Minimum number of generators on the same busbar"),
    (222, DEC,   1,      23,     0,     " Minimum number of generators in the same subnet"),
    (223, HEX,   0x001E, 0xFFFF, 0x0000, " Start Pulse Length (low byte) [*0.1s]"),
    (224, HEX,   0x0014, 0xFFFF, 0x0000, " Stop Pulse Length (low byte) [*0.1s]"),
    (225, DEC,   3,      60,     0,     " Pre-Magnetization: generator deexcitation time [s]"),
    *reserve(226, 229),
    (230, DEC,   0,      1000,   0,     " Dynamical Power Reduction Rate [*0.1%/s]"),
    (231, DEC,   0,      9999,   0,     " KEL-Bus Telegram 6 Register 2: source register"),
    (232, DEC,   0,      9999,   0,     " KEL-Bus Telegram 6 Register 3: source register"),
    *reserve(233, 300),
    (301, HEX,   0x0003, 0xFFFF, 0x0000, " Arc Monitoring Group 1 -Function"),
    (302, HEX,   0x0003, 0xFFFF, 0x0000, " Arc Monitoring Group 2 -Function"),
    (303, HEX,   0x0000, 0xFFFF, 0x0000, " Arc Monitoring Group 3 -Function"),
    *reserve(304, 320),
    (321, DEC,   20,     999,    0,     " Second-Harmonics Current Alarm Limit [%]"),
    (322, DEC,   500,    999,    0,     " Second-Harmonics Current Alarm Trip Delay [*10ms]"),
    (323, HEX,   0x0000, 0xFFFF, 0x0000, " Second-Harmonics Current Alarm -Function"),
    *reserve(324, FULL_COUNT),
]

BY_NUMBER = {row[0]: row for row in CATALOG}
assert [row[0] for row in CATALOG] == list(range(1, FULL_COUNT + 1)), "catalog must hold 1..512 in order"

# Devices without their own engine and excitation: no engine-, stator- or
# excitation-related reactions, no start/stop supervision, no PMS start.
NON_GENERATOR = {
    101: 0x0083, 103: 0x0000, 110: 0x0003, 128: 0x0000, 129: 0x0000,
    130: 0x0000, 131: 0x0000, 136: 0x0000, 140: 0x0000, 141: 0x0003,
    142: 0x0000, 143: 0x0000, 144: 0x0000, 145: 0x0000, 158: 0x0000,
    176: 0, 189: 0x0000, 190: 0, 196: 0, 199: 0, 208: 0x0000, 210: 0x0000,
    216: 0, 221: 0, 222: 0, 223: 0x0000, 224: 0x0000,
}
NO_FREQUENCY_OR_POWER = {112: 0x0000, 113: 0x0000, 114: 0x0000, 115: 0x0000,
                         116: 0x0000, 117: 0x0000}


class Sample:
    """One sample file: where it goes, what device it is, how it differs."""

    def __init__(self, path, comment, type_code, overrides, count=FULL_COUNT,
                 descriptions=None, valid=True):
        self.path = path
        self.comment = comment
        self.type_code = type_code
        self.overrides = overrides
        self.count = count
        self.descriptions = descriptions or {}
        self.valid = valid


# The plant: a 440 V / 60 Hz main switchboard in two halves, busbars 13 and
# 14, joined by TIE1; the emergency switchboard (busbar 15) with a transfer
# line to busbar 13; TR1 feeds the 230 V busbar 16 from busbar 14.
DG1 = {161: 0x0101, 162: 0x000D, 220: 0x007E, 104: 0x8003, 147: 0x1223,
       85: 3, 86: -2, 138: 0x0101, 196: 3, 199: 1}
DG2 = {161: 0x0201, 162: 0x000E, 220: 0x007D, 104: 0x8003, 88: -1,
       198: 900, 196: 4, 199: 2}
SG1 = {161: 0x0302, 162: 0x000E, 220: 0x007B, 163: 2050, 164: 1250,
       167: 2500, 168: 2500, 216: 1560, 1: 350, 23: 92, 24: 1000, 25: 95,
       136: 0x0000, 141: 0x0003, 142: 0x0000, 143: 0x0000, 144: 0x0000,
       158: 0x0001, 176: 0, 189: 0x0006, 190: 0, 199: 3}
EG1 = {161: 0x0403, 162: 0x0D0F, 220: 0x0077, 163: 410, 164: 250,
       167: 500, 168: 500, 216: 312, 1: 250, 3: 180, 101: 0x0287,
       103: 0x0107, 83: 10, 130: 0x0000, 131: 0x0000, 175: 800,
       189: 0x0001, 190: 100, 199: 9}
SHORE = {**NON_GENERATOR,
         161: 0x0504, 162: 0x000D, 220: 0x006F, 163: 1310, 164: 800,
         167: 1600, 168: 1600, 1: 200, 3: 150, 31: 2, 32: 200,
         147: 0x0003, 211: 0x0001}
TIE1 = {**NON_GENERATOR, **NO_FREQUENCY_OR_POWER,
        161: 0x0608, 162: 0x0D0E, 220: 0x005F, 163: 2500, 164: 1500,
        167: 3000, 168: 3000, 2: 20, 4: 50, 52: 50, 106: 0x0000,
        107: 0x0000, 124: 0x0000, 125: 0x0000, 126: 0x0003, 146: 0x0041,
        147: 0x0101, 211: 0x0020}
TR1 = {**NON_GENERATOR, **NO_FREQUENCY_OR_POWER,
       161: 0x070A, 162: 0x0E10, 91: 0x0800, 220: 0x003F, 163: 660,
       164: 400, 179: 230, 177: 3300, 167: 800, 168: 1500, 89: 40,
       1: 600, 2: 10, 69: 500, 70: 800, 101: 0x0183, 124: 0x0403,
       125: 0x0401, 132: 0x0A03, 147: 0x1001, 211: 0x0020, 213: 0x0C00,
       323: 0x0001}
# A 690 V / 50 Hz generator of the smaller variant, measured through
# 690 V:100 V voltage transformers on a QAT 701.
KEL192 = {161: 0x0101, 162: 0x000D, 160: 690, 163: 1050, 164: 1000,
          165: 500, 166: 690, 167: 1200, 168: 1200, 179: 690, 188: 0x0001}

SAMPLES = [
    Sample("plant/DG1.kdx", "; Tarvelo sample plant - DG1 (diesel generator 1)", 1, DG1),
    Sample("plant/DG2.kdx", "; Tarvelo sample plant - DG2 (diesel generator 2)", 1, DG2),
    Sample("plant/SG1.kdx", "; Tarvelo sample plant - SG1 (shaft generator)", 2, SG1),
    Sample("plant/EG1.kdx", "; Tarvelo sample plant - EG1 (emergency generator)", 3, EG1),
    Sample("plant/SHORE.kdx", "; Tarvelo sample plant - SHORE (shore connection)", 4, SHORE),
    Sample("plant/TIE1.kdx", "; Tarvelo sample plant - TIE1 (tie breaker busbar 13/14)", 8, TIE1),
    Sample("plant/TR1.kdx", "; Tarvelo sample plant - TR1 (transformer 440/230 V)", 10, TR1),
    Sample("KEL192.kdx", "; Tarvelo sample - KEL 700 with 192 parameters, 690 V / 50 Hz generator",
           1, KEL192, count=SMALL_COUNT),
    # Near misses of the four texts: the loader must not take this file
    # for a full source.
    Sample("not_a_valid_source.kdx",
           "; Tarvelo sample - DG1 with descriptions that do not mark a valid source",
           1, DG1, valid=False, descriptions={
               1: " ANSI 50: Instantaneous Overcurrent (Step 1) [%]",
               61: " ANSI 37: Underload Prealarm [%]",
               83: " Start failure [s]",
               144: " Stopfailure - Function",
           }),
]


def hex_text(value):
    return f"${value:04X}"


def render_line(number, kind, value, vmax, vmin, description):
    if kind == HEX:
        fields = (hex_text(value), hex_text(vmax), hex_text(vmin))
    else:
        fields = (str(value), str(vmax), str(vmin))
    return f"{number}," + ",".join(fields) + ";" + description


def render(sample):
    lines = [sample.comment]
    for number in range(1, sample.count + 1):
        _, kind, default, vmax, vmin, description = BY_NUMBER[number]
        value = sample.overrides.get(number, default)
        description = sample.descriptions.get(number, description)
        lines.append(render_line(number, kind, value, vmax, vmin, description))
    unknown = [n for n in sample.overrides if n > sample.count]
    assert not unknown, f"{sample.path}: overrides beyond parameter {sample.count}: {unknown}"
    return (EOL.join(lines) + EOL).encode(ENCODING)


def write_all():
    for sample in SAMPLES:
        path = HERE / sample.path
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(render(sample))
        print(f"wrote {sample.path}")


# ---------------------------------------------------------------- check

class CheckError(Exception):
    pass


def expect(condition, where, message):
    if not condition:
        raise CheckError(f"{where}: {message}")


def parse_value(text, kind, where):
    """Returns the field as an integer; hex fields as unsigned 16 bit."""
    if kind == HEX:
        expect(len(text) == 5 and text[0] == "$"
               and all(c in "0123456789ABCDEF" for c in text[1:]),
               where, f"hex field {text!r} is not '$' and four upper-case digits")
        return int(text[1:], 16)
    body = text[1:] if text.startswith("-") else text
    expect(body.isdigit() and body.isascii(), where, f"decimal field {text!r} is not a signed integer")
    value = int(text)
    expect(-32768 <= value <= 65535, where, f"decimal field {text!r} outside 16 bit")
    return value


def check_file(sample):
    """Re-reads one written file and returns its parameters by number."""
    path = HERE / sample.path
    raw = path.read_bytes()
    name = sample.path
    expect(raw.endswith(b"\r\n"), name, "last line not ended by CR LF")
    expect(raw.count(b"\r") == raw.count(b"\n") == raw.count(b"\r\n"),
           name, "a line is not ended by CR LF")
    text = raw.decode(ENCODING)  # a byte cp1252 does not map raises here
    lines = text.split(EOL)[:-1]
    expect(len(lines) == sample.count + 1, name, f"{len(lines)} lines, expected {sample.count + 1}")
    expect(lines[0].startswith(";"), name, "first line is not a comment")

    params = {}
    for index, line in enumerate(lines[1:], start=1):
        where = f"{name} line {index + 1}"
        head, sep, description = line.partition(";")
        expect(sep == ";", where, "no ';' before the description")
        fields = head.split(",")
        expect(len(fields) == 4, where, "expected number,value,max,min")
        expect(all(f == f.strip() and f for f in fields), where, "blank or empty field")
        expect(fields[0] == str(index), where, f"number {fields[0]}, expected {index}")
        expect(description.startswith(" ") and not description.startswith("  "),
               where, "description does not start with one blank")
        kind = HEX if fields[2].startswith("$") else DEC
        expect(kind == BY_NUMBER[index][1], where, f"kind {kind}, catalog says {BY_NUMBER[index][1]}")
        value, vmax, vmin = (parse_value(f, kind, where) for f in fields[1:])
        expect(vmin <= value <= vmax, where, f"value {fields[1]} outside {fields[3]}..{fields[2]}")
        # The list page edits values in a field of five characters.
        expect(len(fields[1]) <= 5, where, f"value {fields[1]} longer than five characters")
        params[index] = (value, description)

    for number, wanted in VALIDITY_TEXTS.items():
        if sample.valid:
            expect(params[number][1] == wanted, name, f"Par. {number} description is not {wanted!r}")
        else:
            expect(params[number][1] != wanted, name, f"Par. {number} description marks a valid source")

    device_type = params[161][0] & 0xFF
    expect(device_type == sample.type_code, name,
           f"Par. 161 low byte {device_type}, expected type {sample.type_code}")
    # Generator-type devices keep secondary coil 1 at the rated voltage;
    # otherwise showing the transformer page rewrites Par. 179.
    if 1 <= sample.type_code <= 6:
        expect(params[179][0] == params[160][0], name, "Par. 179 differs from Par. 160")
    expect(raw == render(sample), name, "differs from the catalog; run make_sample.py")
    return params


def check_plant(plant):
    """Device numbers unique; every device expects all others on CAN."""
    numbers = {name: params[161][0] >> 8 for name, params in plant.items()}
    expect(sorted(numbers.values()) == list(range(1, len(plant) + 1)),
           "plant", f"device numbers {sorted(numbers.values())} not 1..{len(plant)}")
    everyone = (1 << len(plant)) - 1
    for name, params in plant.items():
        own = 1 << (numbers[name] - 1)
        expect(params[220][0] == everyone & ~own, name, "Par. 220 does not expect every other device")


def check_all():
    plant = {}
    for sample in SAMPLES:
        params = check_file(sample)
        if sample.path.startswith("plant/"):
            plant[sample.path] = params
    check_plant(plant)
    listed = {HERE / s.path for s in SAMPLES if s.path.startswith("plant/")}
    extra = set((HERE / "plant").glob("*")) - listed
    expect(not extra, "plant", f"unexpected files {sorted(p.name for p in extra)}")
    print(f"checked {len(SAMPLES)} files: all sound")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only check the written files")
    args = parser.parse_args()
    if not args.check:
        write_all()
    try:
        check_all()
    except (CheckError, OSError, UnicodeDecodeError) as error:
        print(f"check failed: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
