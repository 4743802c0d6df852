"""Checks a device's results file as the network manager receives it.

Reads the file on its own, written from the results file's description:
xmllint must accept it, then Python's XML parser reads it and every element
is held against the order and vehicle data the manager sent and the rules of
the format: element and attribute order, the German titles, units, numbers
with two decimals, each verdict agreeing with its limits, and the summary.

    check(path, order, vehicle) -> (ok, reason)
    python3 resultscheck.py FILE [ORDER_JSON [VEHICLE_JSON]]

`order` and `vehicle` are the manager's records (dicts of its fields as the
control commands set them), or None when the manager has none.
"""

import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>'
LANGUAGES = {"AMERICAN", "BRAZILIAN", "CHINESE", "CROATIAN", "CZECH", "DANISH", "DUTCH", "ENGLISH",
             "FINNISH", "FRENCH", "GERMAN", "GREEK", "HEBREW", "HUNGARIAN", "ITALIAN", "NORWEGIAN",
             "POLISH", "PORTUGUESE", "RUMANIAN", "RUSSIAN", "SLOVENE", "SPANISH", "SWEDISH", "TURKISH"}
NUMBER = re.compile(r"-?\d+\.\d\d")
SIDES = ("links", "rechts")

# Headlamp title -> (section OBJECT, measurements as (OBJECT, TITLE), unit of
# the alignment values; "'" values are angles that are never judged).
X_Y = [("ALIGNMENT", "Horizontal, x-Achse"), ("ALIGNMENT", "Vertikal, y-Achse")]
X_ONLY = [("ALIGNMENT", "Horizontal, x-Achse")]
LOW = ("LOW_BEAM", [("ALIGNMENT", "Asymmetrie"), ("ALIGNMENT", "Neigung"), ("ILLUMINATION", "Blendwert")], "%")
BEAMS = {
    "Nicht spezifizierter Scheinwerfertyp": ("LOW_BEAM", [("ALIGNMENT", ""), ("ALIGNMENT", "")], "%"),
    "Abblendlicht": LOW,
    "Fernlicht": ("HIGH_BEAM", [("ALIGNMENT", "Horizontal"), ("ALIGNMENT", "Vertikal"),
                                ("ILLUMINATION", "Lichtstärke")], "%"),
    "Nebellicht": ("FOG_BEAM", [("ALIGNMENT", "Vertikal")], "%"),
    "Fernlichtassistent Volkswagen": ("LOW_BEAM", X_Y, "%"),
    "Fernlichtassistent BMW": ("LOW_BEAM", X_ONLY, "%"),
    "Fernlichtassistent Mercedes": ("LOW_BEAM", X_Y, "%"),
    "Fernlichtassistent Audi": ("LOW_BEAM", X_Y, "'"),
    "Fernlichtassistent BMW Light Spot": ("LOW_BEAM", X_Y, "%"),
    "Fernlichtassistent Ford": ("LOW_BEAM", X_ONLY, "%"),
    "Fernlichtassistent Tesla": ("LOW_BEAM", X_Y, "%"),
    "Fernlichtassistent Peugeot & Renault": ("LOW_BEAM", X_ONLY, "%"),
}


class Bad(Exception):
    pass


def text(element):
    return element.text or ""


def children(element, *tags):
    """The element's children, which must be exactly `tags` in this order."""
    found = [c for c in element if isinstance(c.tag, str)]
    names = [c.tag for c in found]
    if names != list(tags):
        raise Bad("%s holds %s, expected %s" % (element.tag, names, list(tags)))
    return found


def expect(what, got, wanted):
    if got != wanted:
        raise Bad("%s is %r, expected %r" % (what, got, wanted))


def attributes(element, wanted):
    expect(element.tag + " attributes", list(element.attrib), wanted)


def comments(element):
    return [c.text.strip() for c in element if c.tag is ET.Comment]


def number(element):
    value = text(element)
    if not NUMBER.fullmatch(value):
        raise Bad("%s value %r is no number with two decimals" % (element.tag, value))
    for limit in ("LOWLIM1", "HIGHLIM1"):
        if limit in element.attrib and not NUMBER.fullmatch(element.attrib[limit]):
            raise Bad("%s %r is no number with two decimals" % (limit, element.attrib[limit]))
    return float(value)


def year(value):
    """A production year as the device passes it on: the number, 0 for blank."""
    value = str(value or "").strip()
    return str(int(value) // 100 if int(value) > 100000 else int(value)) if value.isdigit() else "0"


def check_header(header, order, vehicle):
    country, customer, vehicle_el, workshop = children(header, "COUNTRY", "CUSTOMER", "VEHICLE", "WORKSHOP")
    regulation, language = children(country, "REGULATION", "LANGUAGE")
    if text(regulation) not in LANGUAGES or text(language) != text(regulation):
        raise Bad("country names %r and %r" % (text(regulation), text(language)))
    (name,) = children(customer, "NAME")
    ident, data = children(vehicle_el, "IDENT", "DATA")
    fields = children(ident, "REGISTRATION", "MANUFACTURER", "MODEL", "KEY2", "KEY3", "VIN", "ENGINECODE",
                      "PRODUCTION_SINCE", "PRODUCTION_UNTIL")
    expect("IDENT comments", comments(ident), ["vehicle ident information"])
    (odometer,) = children(data, "ODOMETER")
    children(workshop, "NAME", "ADDRESS", "ZIP", "CITY", "TEL", "FAX")
    for element in fields[7:]:
        if not text(element).isdigit():
            raise Bad("%s %r is no year" % (element.tag, text(element)))
    if order is not None:
        expect("customer NAME", text(name), "%s %s" % (order.get("first", ""), order.get("last", "")))
        expect("REGISTRATION", text(fields[0]), order.get("plate", ""))
    if vehicle is not None:
        kba = vehicle.get("kba", "")
        wanted = [vehicle.get("manufacturer", ""), vehicle.get("model", ""), kba[:4], kba[5:8],
                  vehicle.get("vin", ""), vehicle.get("engine", ""), year(vehicle.get("yearfrom")),
                  year(vehicle.get("yearto"))]
        for element, value in zip(fields[1:], wanted):
            expect(element.tag, text(element), value)
        expect("ODOMETER", text(odometer), vehicle.get("mileage", ""))


def check_equipment(header):
    equipment, start, end, operator = children(header, "EQUIPMENT", "START_TEST", "END_TEST", "OPERATOR")
    expect("HEADER comments", comments(header), ["start and end of the test"])
    attributes(equipment, ["TYPE"])
    expect("EQUIPMENT TYPE", equipment.attrib["TYPE"], "LIGHT")
    title, maker, model, serial, version = children(equipment, "TITLE", "MANUFACTURER", "MODEL", "SERIAL_NO",
                                                    "VERSION")
    expect("EQUIPMENT TITLE", text(title), "")
    expect("EQUIPMENT MANUFACTURER", text(maker), "Varnel Ostrig Solutions GmbH")
    expect("EQUIPMENT MODEL", text(model), "VYX-V")
    children(operator, "NAME")


def check_section(section):
    """The section's verdicts: a list of booleans of the judged values."""
    attributes(section, ["OBJECT"])
    title, step = children(section, "TITLE", "STEP")
    beam, _, side = text(title).rpartition(" ")
    if beam not in BEAMS or side not in SIDES:
        raise Bad("section title %r" % text(title))
    tag, measurements, unit = BEAMS[beam]
    expect("OBJECT of %s" % beam, section.attrib["OBJECT"], tag)
    attributes(step, ["OBJECT"])
    expect("STEP OBJECT", step.attrib["OBJECT"], "BASE_VALUE")
    items = children(step, "TITLE", *["MEAS"] * len(measurements))
    expect("STEP TITLE", text(items[0]) + "".join(c.tag for c in items[0]), "")
    verdicts = []
    for meas, (kind, meas_title) in zip(items[1:], measurements):
        attributes(meas, ["OBJECT", "LOC"])
        expect("MEAS OBJECT", meas.attrib["OBJECT"], kind)
        expect("MEAS LOC", meas.attrib["LOC"], side)
        heading, value = children(meas, "TITLE", "VALUE")
        expect("MEAS TITLE", text(heading), meas_title)
        measured = number(value)
        if kind == "ILLUMINATION":
            attributes(value, ["UNIT", "RESULT"])
            if value.attrib["UNIT"] not in ("LUX", "CD"):
                raise Bad("brightness unit %r" % value.attrib["UNIT"])
            expect("brightness RESULT", value.attrib["RESULT"], "0")
            continue
        attributes(value, ["UNIT", "RESULT", "LOWLIM1", "HIGHLIM1"])
        expect("%s unit" % meas_title, value.attrib["UNIT"], unit)
        if unit == "'":
            expect("%s RESULT" % meas_title, value.attrib["RESULT"], "0")
            continue
        low, high = float(value.attrib["LOWLIM1"]), float(value.attrib["HIGHLIM1"])
        inside = low < measured < high
        near_limit = min(abs(measured - low), abs(measured - high)) <= 0.01 + 1e-9
        result = value.attrib["RESULT"]
        if result not in ("1", "3"):
            raise Bad("%s RESULT %r" % (meas_title, result))
        if not near_limit and (result == "1") != inside:
            raise Bad("%s RESULT %s for %s between %s and %s" % (meas_title, result, text(value),
                                                                  value.attrib["LOWLIM1"],
                                                                  value.attrib["HIGHLIM1"]))
        verdicts.append(result == "1")
    return verdicts


def check_tree(root, order, vehicle):
    expect("root", root.tag, "RESULTS")
    header, result = children(root, "RESULTSHEADER", "RESULT")
    check_header(header, order, vehicle)
    attributes(result, ["OBJECT"])
    expect("RESULT OBJECT", result.attrib["OBJECT"], "HEAD_LIGHT")
    items = [c for c in result if isinstance(c.tag, str)]
    sections = len(items) - 3
    if sections < 1:
        raise Bad("no measured headlamp")
    title, header2 = children(result, "TITLE", "HEADER", *["SECTION"] * sections, "SUMMARY")[:2]
    expect("RESULT TITLE", text(title), "Scheinwerfertest")
    check_equipment(header2)
    verdicts = [v for section in items[2:-1] for v in check_section(section)]
    summary_title, meas = children(items[-1], "TITLE", "MEAS")
    expect("SUMMARY TITLE", text(summary_title), "Gesamtergebnis")
    attributes(meas, ["OBJECT"])
    expect("SUMMARY MEAS OBJECT", meas.attrib["OBJECT"], "HEAD_LIGHT")
    meas_title, value = children(meas, "TITLE", "VALUE")
    expect("SUMMARY MEAS TITLE", text(meas_title), "Scheinwerfertest")
    attributes(value, ["RESULT"])
    passed = all(verdicts)
    expect("summary", (value.attrib["RESULT"], text(value)),
           ("1", "bestanden") if passed else ("3", "nicht bestanden"))


def check(path, order=None, vehicle=None):
    """(True, "") for a file that holds to the rules, else (False, reason)."""
    lint = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    if lint.returncode != 0:
        return False, "xmllint: " + (lint.stderr.strip().splitlines() or ["failed"])[0]
    with open(path, "rb") as f:
        content = f.read()
    first = content.split(b"\n", 1)[0].decode("utf-8", "replace")
    if first != DECLARATION:
        return False, "declaration %r" % first
    try:
        parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
        root = ET.fromstring(content, parser=parser)
        check_tree(root, order, vehicle)
    except (Bad, ET.ParseError, ValueError) as e:
        return False, str(e)
    return True, ""


def main(argv):
    if not 2 <= len(argv) <= 4:
        print("usage: resultscheck.py FILE [ORDER_JSON [VEHICLE_JSON]]", file=sys.stderr)
        return 2
    order = json.loads(argv[2]) if len(argv) > 2 else None
    vehicle = json.loads(argv[3]) if len(argv) > 3 else None
    ok, reason = check(argv[1], order, vehicle)
    print("CHECK OK" if ok else "CHECK FAIL: " + reason)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
