#!/usr/bin/python3
"""Validates each file named on the command line, by its name, and prints its verdict:

    validate.py FILE...

A bill of materials (*.cdx.json) must declare CycloneDX 1.5, the version the release writes, and
be valid by that version's JSON schema (cyclonedx/, with the SPDX licence list and JSON Signature
Format schemas it refers to); a provenance statement (*.provenance.json) by provenance.schema.json
(an in-toto Statement v1 with the SLSA Provenance v1 predicate, JSON Schema 2020-12). Each schema
is checked against its own meta-schema first, and the formats the schemas name are checked:
date-time (RFC 3339), uri and iri-reference (RFC 3987), idn-email. Exits 1 when any file is
invalid.

Needs Debian's python3-jsonschema and python3-rfc3987 (which checks uri and iri-reference).
"""
import datetime
import json
import os
import re
import sys

import jsonschema

HERE = os.path.dirname(os.path.abspath(__file__))
VERSION = "1.5"
CYCLONEDX = "http://cyclonedx.org/schema/"

# jsonschema checks uri and iri-reference where it finds rfc3987, and date-time only with a package
# Debian 12 lacks: RFC 3339's date-time here.
FORMATS = jsonschema.FormatChecker()
if "iri-reference" not in FORMATS.checkers:
    sys.exit("validate.py: needs rfc3987 to check addresses (Debian: python3-rfc3987)")
DATE_TIME = re.compile(r"^\d{4}-\d{2}-\d{2}[Tt]\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:\d{2})$")


@FORMATS.checks("date-time", raises=ValueError)
def is_date_time(instance):
    if not isinstance(instance, str):
        return True
    if not DATE_TIME.match(instance):
        return False
    # Each field in its range (a leap second aside, which fromisoformat refuses).
    text = re.sub(r"[Zz]$", "+00:00", instance.upper().replace(":60", ":59"))
    datetime.datetime.fromisoformat(text)
    return True


def load(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as data:
        return json.load(data)


def validator(schema, kind, store=None):
    kind.check_schema(schema)
    resolver = jsonschema.RefResolver.from_schema(schema, store=store or {})
    return kind(schema, resolver=resolver, format_checker=FORMATS)


BOM = validator(load("cyclonedx/bom-1.5.SNAPSHOT.schema.json"), jsonschema.Draft7Validator, {
    CYCLONEDX + name: load("cyclonedx/" + name)
    for name in ("spdx.SNAPSHOT.schema.json", "jsf-0.82.SNAPSHOT.schema.json")})
STATEMENT = validator(load("provenance.schema.json"), jsonschema.Draft202012Validator)


def errors_of(path):
    """What is wrong with a file, as lines; none when it is valid."""
    with open(path, encoding="utf-8") as data:
        document = json.load(data)
    if path.endswith(".provenance.json"):
        checker = STATEMENT
    else:
        if document.get("specVersion") != VERSION:
            return [f"it declares CycloneDX {document.get('specVersion')}, not {VERSION}"]
        checker = BOM
    return [f"{'/'.join(map(str, error.absolute_path)) or '(top)'}: {error.message}"
            for error in checker.iter_errors(document)]


def main():
    failed = False
    for path in sys.argv[1:]:
        errors = errors_of(path)
        if errors:
            failed = True
            print(f"{path}: invalid:", *errors, sep="\n  ", file=sys.stderr)
        else:
            print(f"{path}: valid")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
