#!/usr/bin/env python3
"""scripts/check-layers on small trees of its own: each plants one include and
expects the check to pass or to fail naming that include."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers"

# Headers every tree holds: published ones, the stand-ins' own, and one of the
# Windows build's with a stand-in's name.
HEADERS = [
    "platform/com/include/comdef.h",
    "platform/com/standin/include/com_object.h",
    "platform/com/standin/include/com_standin.h",
    "platform/win32/include/windows.h",
    "platform/win32/host/include/win32_host.h",
    "platform/win32/testing/win32_test_hooks.h",
    "platform/ado/include/msado15.h",
    "platform/ado/standin/include/ado_provider.h",
    "platform/mathlink/include/mathlink.h",
    "platform/mathlink/testing/link_calls.h",
    "platform/windows/ado_server/com_object.h",
    "tools/minikernel/session/kernel_session.h",
]

# (file, include line, what the check must say: None when it must pass)
CASES = [
    ("import/a.cpp", '#include "comdef.h"', None),
    ("import/a.cpp", "#include <msado15.h>", None),
    ("link/a.cpp", '#include "mathlink.h"', None),
    ("platform/ado/a.cpp", '#include "com_object.h"', None),
    ("platform/sas/provider/a.cpp", '#include "ado_provider.h"', None),
    ("tests/a.cpp", '#include "win32_host.h"', None),
    ("import/a.cpp", '#include "com_object.h"', "includes com_object.h of platform/com/standin/include"),
    ("import/a.cpp", "#include <com_standin.h>", "includes com_standin.h of platform/com/standin/include"),
    ("link/a.cpp", '#include "win32_host.h"', "includes win32_host.h of platform/win32/host/include"),
    ("import/a.cpp", '#include "win32_test_hooks.h"', "of platform/win32/testing"),
    ("import/a.cpp", '#include "ado_provider.h"', "of platform/ado/standin/include"),
    ("link/a.cpp", '#include "link_calls.h"', "of platform/mathlink/testing"),
    ("link/a.cpp", '#include "kernel_session.h"', "which link may not include"),
]


def check(file, line):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for header in HEADERS:
            (root / header).parent.mkdir(parents=True, exist_ok=True)
            (root / header).write_text("#pragma once\n")
        (root / file).parent.mkdir(parents=True, exist_ok=True)
        (root / file).write_text(line + "\n")
        subprocess.run(["git", "init", "-q"], cwd=root, check=True)
        subprocess.run(["git", "add", "."], cwd=root, check=True)
        return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def main():
    failures = []
    for file, line, says in CASES:
        run = check(file, line)
        if says is None and run.returncode != 0:
            failures.append(f"{file}: {line}: should pass, but: {run.stdout.strip()}")
        elif says is not None and (run.returncode != 1 or f"{file}:1: " not in run.stdout or says not in run.stdout):
            failures.append(f"{file}: {line}: should fail saying {says!r}, but (status {run.returncode}): "
                            f"{run.stdout.strip()}")
    for failure in failures:
        print(failure)
    print(f"check-layers: {len(CASES) - len(failures)} of {len(CASES)} planted includes judged right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
