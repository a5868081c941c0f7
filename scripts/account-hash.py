#!/usr/bin/python3
"""Account table entries for the login of Kaldor-Bench.

Print one entry (add it to the "accounts" list of accounts.json):
    scripts/account-hash.py ACCOUNT WINDOW            # asks for the password
    scripts/account-hash.py ACCOUNT WINDOW --password PASSWORD

Write the development table when the file does not exist yet (make run):
    scripts/account-hash.py --dev-table PATH

WINDOW is one of: user, engineering, serial-10, canfd-1, canfd-2, canfd-4,
serial-4, keystone. The password is kept only as a PBKDF2-HMAC-SHA256 hash
with a random salt of its own.
"""

import argparse
import base64
import getpass
import hashlib
import json
import os
import sys

WINDOWS = ["user", "engineering", "serial-10", "canfd-1", "canfd-2", "canfd-4", "serial-4", "keystone"]
ITERATIONS = 200000
# The login refuses entries outside these counts.
MIN_ITERATIONS = 100000
MAX_ITERATIONS = 5000000
SALT_BYTES = 16
HASH_BYTES = 32

# One development account per window, in the login's order; make run writes
# them when there is no table yet. Never ship these.
DEV_ACCOUNTS = [
    ("user", "user", "user-dev"),
    ("engineer", "engineering", "engineer-dev"),
    ("serial10", "serial-10", "serial10-dev"),
    ("canfd1", "canfd-1", "canfd1-dev"),
    ("canfd2", "canfd-2", "canfd2-dev"),
    ("canfd4", "canfd-4", "canfd4-dev"),
    ("serial4", "serial-4", "serial4-dev"),
    ("keystone", "keystone", "keystone-dev"),
]


def make_entry(account, window, password, iterations=ITERATIONS):
    salt = os.urandom(SALT_BYTES)
    digest = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, iterations, HASH_BYTES)
    return {
        "account": account,
        "window": window,
        "kdf": "pbkdf2-sha256",
        "iterations": iterations,
        "salt": base64.b64encode(salt).decode("ascii"),
        "hash": base64.b64encode(digest).decode("ascii"),
    }


def write_dev_table(path):
    if os.path.exists(path):
        return False
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    table = {"accounts": [make_entry(a, w, p) for a, w, p in DEV_ACCOUNTS]}
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(table, f, indent=4)
        f.write("\n")
    os.replace(tmp, path)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("account", nargs="?")
    parser.add_argument("window", nargs="?", choices=WINDOWS)
    parser.add_argument("--password", help="the password (asked for when left out)")
    parser.add_argument("--iterations", type=int, default=ITERATIONS)
    parser.add_argument("--dev-table", metavar="PATH", help="write the development table to PATH if it is missing")
    args = parser.parse_args()

    if args.dev_table:
        if write_dev_table(args.dev_table):
            print("Wrote the development account table %s:" % args.dev_table)
            for account, window, password in DEV_ACCOUNTS:
                print("  %-10s %-12s password %s" % (account, window, password))
        return 0

    if not args.account or not args.window:
        parser.error("ACCOUNT and WINDOW are needed")
    if not MIN_ITERATIONS <= args.iterations <= MAX_ITERATIONS:
        parser.error("--iterations must be from %d to %d" % (MIN_ITERATIONS, MAX_ITERATIONS))
    password = args.password
    if password is None:
        password = getpass.getpass("Password for %s: " % args.account)
        if getpass.getpass("Again: ") != password:
            print("The passwords differ.", file=sys.stderr)
            return 1
    print(json.dumps(make_entry(args.account, args.window, password, args.iterations)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
