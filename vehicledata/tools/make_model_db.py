#!/usr/bin/env python3
"""Writes the stand-in vehicle model database (qxd_mdb.sqlite).

The device ships the maker's database; this generator builds a file with the
same tables and columns and a realistic volume from invented names, so the GUI
program, its tests and benchmarks have something real to read. The output is
the same on every run (fixed seed).

    make_model_db.py OUTPUT
"""

import os
import random
import sqlite3
import sys

SEED = 5417
MAKES = 60
OTHER_TYPE_MAKES = {"L": 5, "K": 3}  # the rest are passenger cars, type "A"
# The models a workshop order without a type number falls back to by its make
# (AsanetworkController::MatchManufacturer): make id -> model ids. They are
# the first models of their make, with headlamps, and no other make has them.
FALLBACK_MODELS = {4: [3386, 4500], 7: [6], 10: [6884], 20: [8630], 37: [6292]}
RESERVED_MODELS = {m for ids in FALLBACK_MODELS.values() for m in ids}

SCHEMA = """
CREATE TABLE make (id INTEGER PRIMARY KEY, name VARCHAR(64) NOT NULL, type CHAR(1) NOT NULL);
CREATE TABLE series (id INTEGER PRIMARY KEY, id_make INTEGER NOT NULL, name VARCHAR(64) NOT NULL);
CREATE TABLE model (
    id INTEGER PRIMARY KEY,
    id_make INTEGER NOT NULL,
    id_series INTEGER NOT NULL,
    type VARCHAR(64) NOT NULL,
    name VARCHAR(64) NOT NULL,
    engine_code VARCHAR(16) NOT NULL,
    fuel_type CHAR(1) NOT NULL,
    kw INTEGER NOT NULL,
    ccm INTEGER NOT NULL,
    year_from VARCHAR(10) NOT NULL,
    year_to VARCHAR(10) NOT NULL,
    hasAFS INTEGER NOT NULL DEFAULT 0);
CREATE TABLE beam_type (id INTEGER PRIMARY KEY, name VARCHAR(64) NOT NULL, icon_no INTEGER NOT NULL);
CREATE TABLE measurement_instruction (
    id_model INTEGER NOT NULL, id_make INTEGER NOT NULL, id_beam_type INTEGER NOT NULL);
-- As in the maker's file: id_make holds the model id, id_model the make id.
CREATE TABLE ktype (ktypeno INTEGER NOT NULL, id_make INTEGER NOT NULL, id_model INTEGER NOT NULL);
"""

INDEXES = """
CREATE INDEX model_filter ON model (id_make, fuel_type, id_series);
CREATE INDEX measurement_instruction_model ON measurement_instruction (id_model, id_make);
CREATE INDEX ktype_no ON ktype (ktypeno);
"""

# Ids follow the program's beam-type numbering; icon 1 low beam, 2 high
# beam, 3 fog light, 4 adaptive lighting.
BEAM_TYPES = [
    (1, "Abblendlicht", 1),
    (2, "Fernlicht", 2),
    (3, "Nebelscheinwerfer", 3),
    (4, "Abblendlicht symmetrisch", 1),
    (5, "AFS VHDG Typ 1", 4),
    (6, "AFS VHDG Typ 2", 4),
    (7, "AFS VHDG Typ 3", 4),
    (8, "AFS VHDG Typ 4", 4),
    (9, "AFS Spotlicht", 4),
    (10, "Abblendlicht Linksverkehr", 1),
    (11, "Abblendlicht Rechtsverkehr", 1),
    (12, "AFS VHDG Typ 4b", 4),
    (13, "AFS VHDG Typ 5", 4),
    (14, "AFS VHDG Typ 5b", 4),
    (15, "AFS Matrix", 4),
    (16, "AFS VHDG Typ 6", 4),
]
AFS_BEAMS = [5, 6, 7, 8, 9, 12, 13, 14, 15, 16]

FUELS = ["B", "D", "H", "E", "G"]
FUEL_WEIGHTS = [45, 35, 8, 6, 6]

HEAD = ["Al", "Bre", "Cor", "Dal", "Ev", "Fen", "Gor", "Hal", "Is", "Jun", "Kel", "Lor", "Mir",
        "Nor", "Ost", "Pra", "Quil", "Ros", "Sel", "Tav", "Ur", "Vel", "Wen", "Yar", "Zol"]
TAIL = ["vik", "dra", "mont", "tis", "varo", "nex", "ora", "tel", "rin", "zana", "quor", "bek"]
WORDS = ["Kestra", "Solvo", "Maren", "Tivar", "Orbis", "Lumen", "Castor", "Velia", "Norda", "Pavo",
         "Riva", "Sareth", "Tanis", "Umbra", "Viro", "Ardent", "Brisa", "Calix", "Delta", "Fenna"]
SUFFIXES = ["", " Kombi", " Coupe", " Cabrio", " Van", " Sport", " Plus"]
VARIANTS = ["", " TDX", " GTS", " e", " Eco", " 4x4", " S", " LX", " Turbo", " Hybrid"]


def unique_names(rng, count, make_one):
    names = []
    while len(names) < count:
        name = make_one(rng)
        if name not in names:
            names.append(name)
    return names


def make_name(rng):
    return rng.choice(HEAD) + rng.choice(TAIL)


def series_name(rng):
    kind = rng.random()
    if kind < 0.35:
        return str(rng.choice([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100, 200, 300, 400, 500, 600, 900]))
    if kind < 0.55:
        return rng.choice("XQTRV") + str(rng.randint(1, 9))
    return rng.choice(WORDS) + rng.choice(["", "", " II", " III"])


def date(rng, year):
    return "%04d-%02d-%02d" % (year, rng.randint(1, 12), rng.randint(1, 28))


def engine_code(rng):
    letters = "ABCDEFGHJKLMNPRSTVWXYZ"
    return "".join(rng.choice(letters) for _ in range(rng.randint(2, 4))) + str(rng.randint(1, 999))


def model_row(rng, model_id, make_id, series_id, series, afs_makes):
    fuel = rng.choices(FUELS, FUEL_WEIGHTS)[0]
    litres = rng.choice([1.0, 1.2, 1.4, 1.5, 1.6, 1.8, 2.0, 2.2, 2.5, 3.0, 3.5, 4.0, 4.4])
    kw = int(litres * rng.randint(40, 75))
    ccm = int(litres * 1000) - rng.randint(0, 40) if fuel != "E" else ""
    if rng.random() < 0.03:
        kw = ""
    if ccm != "" and rng.random() < 0.03:
        ccm = ""
    start = rng.randint(1990, 2023)
    year_from = date(rng, start) if rng.random() > 0.03 else "0000-00-00"
    year_to = date(rng, min(start + rng.randint(2, 10), 2025)) if rng.random() > 0.25 else "0000-00-00"
    size = "" if fuel == "E" else " %.1f" % litres
    designation = series + size + rng.choice(VARIANTS)
    short_name = "" if rng.random() < 0.02 else series + rng.choice(SUFFIXES)
    code = "" if rng.random() < 0.05 else engine_code(rng)
    has_afs = 1 if make_id in afs_makes and start >= 2005 and rng.random() < 0.3 else 0
    return (model_id, make_id, series_id, designation.strip(), short_name, code, fuel, kw, ccm,
            year_from, year_to, has_afs)


def instructions(rng, model_id, make_id, has_afs, afs_beam, make_type):
    if rng.random() < 0.01:
        return []  # models the maker documents no beams for
    low = afs_beam if has_afs else (4 if make_type != "A" else 1)
    beams = [low, 2]
    if rng.random() < 0.8:
        beams.append(3)
    return [(model_id, make_id, beam) for beam in beams]


def generate(path):
    rng = random.Random(SEED)
    db = sqlite3.connect(path)
    db.executescript(SCHEMA)
    db.executemany("INSERT INTO beam_type VALUES (?, ?, ?)", BEAM_TYPES)

    # Placeholders a manually entered vehicle is stored with (ids 0).
    db.execute("INSERT INTO make VALUES (0, 'Unknown', 'A')")
    db.execute("INSERT INTO model VALUES (0, 0, 0, 'Unknown', '', '', '', '', '', "
               "'0000-00-00', '0000-00-00', 0)")

    types = ["A"] * (MAKES - sum(OTHER_TYPE_MAKES.values()))
    for letter, count in OTHER_TYPE_MAKES.items():
        types += [letter] * count
    makes = [(i + 1, name, types[i]) for i, name in enumerate(unique_names(rng, MAKES, make_name))]
    db.executemany("INSERT INTO make VALUES (?, ?, ?)", makes)
    afs_makes = {make_id for make_id, _, kind in makes if kind == "A" and rng.random() < 0.5}
    afs_beam = {make_id: rng.choice(AFS_BEAMS) for make_id, _, _ in makes}

    series_id = 0
    model_id = 0
    ktypeno = 1000
    for make_id, _, make_type in makes:
        fallbacks = list(FALLBACK_MODELS.get(make_id, []))
        for name in unique_names(rng, rng.randint(6, 14), series_name):
            series_id += 1
            db.execute("INSERT INTO series VALUES (?, ?, ?)", (series_id, make_id, name))
            models = []
            for _ in range(rng.randint(20, 80)):
                if fallbacks:
                    this_id = fallbacks.pop(0)
                else:
                    model_id += 1
                    while model_id in RESERVED_MODELS:
                        model_id += 1
                    this_id = model_id
                models.append(model_row(rng, this_id, make_id, series_id, name, afs_makes))
            db.executemany("INSERT INTO model VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", models)
            for row in models:
                beams = instructions(rng, row[0], make_id, row[11], afs_beam[make_id], make_type)
                if not beams and row[0] in RESERVED_MODELS:
                    beams = [(row[0], make_id, 1), (row[0], make_id, 2)]
                db.executemany("INSERT INTO measurement_instruction VALUES (?, ?, ?)", beams)
                # Most type numbers name one model; some name a few variants.
                ktypeno += rng.randint(1, 9)
                shared = [row[0]] + [m[0] for m in rng.sample(models, 2) if m[0] != row[0]] \
                    if rng.random() < 0.05 else [row[0]]
                db.executemany("INSERT INTO ktype VALUES (?, ?, ?)",
                               [(ktypeno, m, make_id) for m in shared])
    # Type numbers whose model the file does not have.
    for _ in range(20):
        ktypeno += rng.randint(1, 9)
        db.execute("INSERT INTO ktype VALUES (?, ?, ?)", (ktypeno, model_id + rng.randint(1, 999), 1))

    db.executescript(INDEXES)
    db.commit()
    db.execute("VACUUM")
    db.close()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_model_db.py OUTPUT")
    out = sys.argv[1]
    tmp = out + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    generate(tmp)
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
