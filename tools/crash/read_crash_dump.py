#!/usr/bin/env python3
"""Turns a client crash dump into a readable backtrace.

usage: read_crash_dump.py DUMP [--module OLD=NEW ...]

Each frame of the dump names a module file, the address as the module was linked and the
module's build id. The functions and source lines come from binutils' addr2line run on the
module files; --module maps a path written in the dump to a local copy of that build (for a
dump from another machine). A module whose build id differs from the dump's is flagged: its
lines would be wrong.
"""
import argparse
import subprocess
import sys


def read_sections(path):
    """The dump's header fields and its sections (name -> list of lines)."""
    fields, sections = {}, {}
    with open(path, encoding="utf-8", errors="replace") as dump:
        lines = dump.read().split("\n")
    if not lines or lines[0] != "VOVUZOZO-CRASH-DUMP 1":
        raise SystemExit(f"{path}: not a crash dump of this client")
    current = None
    for line in lines[1:]:
        if current is not None:
            if line == "end":
                current = None
            else:
                sections[current].append(line)
            continue
        name, _, value = line.partition(" ")
        if name in ("registers", "backtrace", "maps") or (name == "stack" and value):
            current = name
            sections[name] = []
            if name == "stack":
                fields["stack"] = value
        elif name:
            fields[name] = value
    return fields, sections


def parse_frames(lines):
    """(index, kind, address, offset, build id, module path) for each frame."""
    frames = []
    for line in lines:
        parts = line.split(" ", 6)
        if len(parts) >= 7 and parts[3].startswith("+"):
            frames.append((int(parts[0]), parts[1], parts[2], int(parts[3][1:], 16), parts[5], parts[6]))
        elif len(parts) >= 3:
            frames.append((int(parts[0]), parts[1], parts[2], None, None, None))
    return frames


def build_id_of(module):
    try:
        out = subprocess.run(["readelf", "-n", module], capture_output=True, text=True, check=False).stdout
    except OSError:
        return None
    for line in out.splitlines():
        if "Build ID:" in line:
            return line.split("Build ID:")[1].strip()
    return None


def symbolize(module, addresses):
    """addr2line's function and place for each address, inlined callers first joined by ' <- '."""
    try:
        out = subprocess.run(["addr2line", "-a", "-f", "-C", "-i", "-e", module] + [hex(a) for a in addresses],
                             capture_output=True, text=True, check=False).stdout.splitlines()
    except OSError:
        return {}
    result, current, pending = {}, None, []
    i = 0
    while i < len(out):
        line = out[i]
        if line.startswith("0x"):
            if current is not None:
                result[current] = " <- ".join(pending)
            current, pending = int(line, 16), []
            i += 1
            continue
        function = line
        place = out[i + 1] if i + 1 < len(out) else "??:0"
        pending.append(f"{function} at {place}")
        i += 2
    if current is not None:
        result[current] = " <- ".join(pending)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dump")
    parser.add_argument("--module", action="append", default=[], metavar="OLD=NEW")
    args = parser.parse_args()
    renames = dict(item.split("=", 1) for item in args.module)

    fields, sections = read_sections(args.dump)
    print(f"version {fields.get('version', '?')}, process {fields.get('pid', '?')}, thread {fields.get('thread', '?')}")
    print(f"signal {fields.get('signal', '?')}, code {fields.get('code', '?')}, address {fields.get('address', '?')}")
    if fields.get("reason"):
        print(f"reason: {fields['reason']}")
    frames = parse_frames(sections.get("backtrace", []))

    # A return address points after its call: look up the byte before it.
    wanted = {}
    for _, kind, _, offset, _, module in frames:
        if module:
            wanted.setdefault(renames.get(module, module), set()).add(offset if kind == "pc" else offset - 1)
    names = {module: symbolize(module, sorted(offsets)) for module, offsets in wanted.items()}
    checked = {}
    for index, kind, address, offset, build_id, module in frames:
        if not module:
            print(f"#{index:<3} {address} ??")
            continue
        local = renames.get(module, module)
        if local not in checked:
            actual = build_id_of(local)
            checked[local] = actual is None or build_id == "-" or actual == build_id
        lookup = offset if kind == "pc" else offset - 1
        where = names.get(local, {}).get(lookup, "?? at ??:0")
        warning = "" if checked[local] else "  [build id differs: lines unreliable]"
        print(f"#{index:<3} {where}  ({module} +{offset:#x}){warning}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
