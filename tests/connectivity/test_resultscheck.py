"""The network manager's check of a results file: the hand-written results
file passes, and each way of breaking the format or the order's data is
caught with its reason. A second reading of the format, independent of the
device's writer, keeps both honest."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["VYX_SOURCE_DIR"], "platform", "netman"))
import resultscheck  # noqa: E402

GOLDEN = os.path.join(os.environ["VYX_SOURCE_DIR"], "tests", "connectivity", "data", "results_golden.xml")
ORDER = {"first": "", "last": "Müller", "plate": "B-AB 123"}
VEHICLE = {"manufacturer": "Korvan", "model": "Tessa 2", "kba": "0603-AHW", "vin": "VF1KORVAN00000042",
           "engine": "K9K", "yearfrom": "2012", "yearto": "", "mileage": "123456"}

LOW_INCLINATION = '<VALUE UNIT="%" RESULT="3" LOWLIM1="-0.20" HIGHLIM1="0.50">12.34</VALUE>'
LOW_ASYMMETRY = '<VALUE UNIT="%" RESULT="1" LOWLIM1="-0.20" HIGHLIM1="0.50">0.10</VALUE>'
AUDI_X = '''<VALUE UNIT="'" RESULT="0" LOWLIM1="-1.50" HIGHLIM1="1.50">34.37</VALUE>'''
SUMMARY = '<VALUE RESULT="3">nicht bestanden</VALUE>'

# (name, text replaced, replacement, a piece of the reason; None: passes)
CASES = [
    ("hand-written file", "", "", None),
    ("value on its limit either way", LOW_ASYMMETRY, LOW_ASYMMETRY.replace(">0.10<", ">0.50<"), None),
    ("value near its limit", LOW_ASYMMETRY, LOW_ASYMMETRY.replace('"1"', '"3"').replace(">0.10<", ">0.49<"), None),
    ("verdict against the limits", LOW_INCLINATION, LOW_INCLINATION.replace('"3"', '"1"'), "Neigung RESULT 1"),
    ("angle judged", AUDI_X, AUDI_X.replace('"0"', '"1"', 1), "RESULT"),
    ("one decimal", LOW_ASYMMETRY, LOW_ASYMMETRY.replace(">0.10<", ">0.1<"), "two decimals"),
    ("limit rounded", LOW_ASYMMETRY, LOW_ASYMMETRY.replace('"-0.20"', '"-0.2"'), "LOWLIM1"),
    ("attribute order", LOW_ASYMMETRY, LOW_ASYMMETRY.replace('UNIT="%" RESULT="1"', 'RESULT="1" UNIT="%"'),
     "attributes"),
    ("unit", LOW_ASYMMETRY, LOW_ASYMMETRY.replace('"%"', '"mm"'), "unit"),
    ("summary", SUMMARY, '<VALUE RESULT="1">bestanden</VALUE>', "summary"),
    ("element order", "<KEY2>0603</KEY2>\n                <KEY3>AHW</KEY3>",
     "<KEY3>AHW</KEY3>\n                <KEY2>0603</KEY2>", "IDENT holds"),
    ("comment missing", "<!-- vehicle ident information -->", "", "IDENT comments"),
    ("English title", "Fernlicht rechts", "High beam right", "section title"),
    ("title of a measurement", "<TITLE>Lichtstärke</TITLE>", "<TITLE>Lux</TITLE>", "MEAS TITLE"),
    ("side", 'LOC="rechts">\n                    <TITLE>Horizontal</TITLE>',
     'LOC="links">\n                    <TITLE>Horizontal</TITLE>', "LOC"),
    ("other plate", "B-AB 123", "B-AB 124", "REGISTRATION"),
    ("customer without the blank", "<NAME> Müller</NAME>", "<NAME>Müller</NAME>", "customer NAME"),
    ("end of production", "<PRODUCTION_UNTIL>0<", "<PRODUCTION_UNTIL>2020<", "PRODUCTION_UNTIL"),
    ("ill-formed", "Süd &amp; Söhne", "Süd & Söhne", "xmllint"),
    ("declaration", 'standalone="yes"', 'standalone="no"', "declaration"),
]


class ResultsCheck(unittest.TestCase):
    def test_cases(self):
        with open(GOLDEN, encoding="utf-8") as f:
            golden = f.read()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "results.xml")
            for name, old, new, reason in CASES:
                with self.subTest(name):
                    self.assertIn(old, golden)
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(golden.replace(old, new, 1))
                    ok, why = resultscheck.check(path, ORDER, VEHICLE)
                    if reason is None:
                        self.assertTrue(ok, why)
                    else:
                        self.assertFalse(ok)
                        self.assertIn(reason, why)

    def test_without_order_data_only_the_format_counts(self):
        ok, why = resultscheck.check(GOLDEN, None, None)
        self.assertTrue(ok, why)
        ok, _ = resultscheck.check(GOLDEN, dict(ORDER, plate="X"), None)
        self.assertFalse(ok)


if __name__ == "__main__":
    unittest.main()
