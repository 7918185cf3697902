#!/usr/bin/env python3
"""Every file or folder a document names in backquotes exists.

A name with a slash is looked up from the project's root and from platform/src;
a bare file name (with an extension) anywhere in the project. Exit status 1 lists
the names that do not exist.
"""
import pathlib
import re
import sys

EXTENSIONS = (".cpp", ".h", ".md", ".txt", ".py", ".sh", ".cmake")


def exists(root: pathlib.Path, name: str) -> bool:
    name = name.rstrip("/")
    if "/" in name:
        return any((base / name).exists() for base in (root, root / "platform" / "src"))
    return any(True for _ in root.rglob(name))


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    missing = []
    for document in sys.argv[2:]:
        text = (root / document).read_text(encoding="utf-8")
        for name in re.findall(r"`([^`\s]+)`", text):
            looks_like_path = name.endswith(EXTENSIONS) or name.endswith("/") or (
                "/" in name and not name.startswith(("-", "http")))
            if looks_like_path and not exists(root, name):
                missing.append(f"{document}: {name}")
    for line in missing:
        print(f"missing: {line}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
