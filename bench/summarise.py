"""Medians and ratios of a bench/run, as Markdown tables.

summarise.py SCRATCH ROUNDS BIG_ROWS SMALL_ROWS DOC
DOC is docs/performance.md (its measured section is replaced) or - (print only).
"""
import json
import os
import statistics
import sys
from pathlib import Path

BEGIN = "<!-- bench/run: measured section, rewritten by every run -->"
END = "<!-- bench/run: end of measured section -->"
MIB = 1024.0
MACHINE_CORES = os.cpu_count()

# The side-by-side table's rows: command name, what it does.
SIDE_BY_SIDE = (
    ("cat", "`cat` (the floor)"),
    ("cpp-read", "read every value: cppsas7bdat (`cpp_harness FILE`)"),
    ("readstat-read", "read every value: ReadStat's library (`readstat_bench`)"),
    ("rust-read", "read every value: the Rust crate (`rustbench`)"),
    ("provider", "read every value: Veldrin's provider (`sas_provider_read`)"),
    ("sas7-csv", "to CSV: the Rust `sas7 convert FILE --sink csv`"),
    ("cpp-csv", "to CSV: `cpp_harness --csv`"),
    ("veldrin-csv", "to CSV: Veldrin (`minikernel --format csv ... -- veldrin`)"),
)
CSV_SPEEDUP = 2.0  # sas7 ÷ Veldrin, to CSV
FLOOR_MULTIPLE = 10.0  # Veldrin to CSV ÷ cat: the far goal
KERNEL_SHARE = 0.5  # the minikernel's CPU ÷ sas7's time to CSV


def rounds_of(scratch, rounds):
    """Per command, its time in each round (None where a round lacks it)."""
    per_round = []
    for r in range(1, rounds + 1):
        results = json.loads((scratch / f"round{r}.json").read_text())["results"]
        per_round.append({result["command"]: statistics.median(result["times"]) for result in results})
    names = {name for times in per_round for name in times}
    return {name: [times.get(name) for times in per_round] for name in names}


def median_of(values):
    present = [v for v in values if v is not None]
    return statistics.median(present) if present else None


def paired_ratios(times, numerator, denominator):
    """numerator ÷ denominator in each round: both ran in it, side by side."""
    return [a / b for a, b in zip(times.get(numerator, []), times.get(denominator, []))
            if a is not None and b is not None and b > 0]


def spread(values):
    """(max − min) ÷ median of a command's rounds."""
    present = [v for v in values if v is not None]
    if len(present) < 2:
        return None
    return (max(present) - min(present)) / statistics.median(present)


def verdict(ok):
    return "met" if ok else "**not met**"


def read_files(scratch):
    files = []
    for line in (scratch / "files.tsv").read_text().splitlines():
        key, rows, label = line.split("\t")
        if key != "big_rows":
            files.append((key, int(rows), label))
    return files


def read_fails(scratch):
    path = scratch / "fails.txt"
    return set(path.read_text().split()) if path.exists() else set()


def side_by_side(times, files, fails, rounds):
    out = [f"| seconds | {' | '.join(label for _, _, label in files)} |",
           f"|---|{'---:|' * len(files)}"]
    for name, what in SIDE_BY_SIDE:
        cells = []
        for key, _, _ in files:
            command = f"{name}/{key}"
            if command in fails:
                cells.append("fails")
            elif command in times:
                cells.append(f"{median_of(times[command]):.3f}")
            else:
                cells.append("–")
        if any(c != "–" for c in cells):
            out.append(f"| {what} | {' | '.join(cells)} |")
    return out


def fastest_reader(key, times, fails):
    """cppsas7bdat where it reads the file, else ReadStat's library."""
    for name, label in (("cpp-read", "cppsas7bdat"), ("readstat-read", "ReadStat")):
        if f"{name}/{key}" in times and f"{name}/{key}" not in fails:
            return name, label
    return None, None


def ratio_cell(ratios):
    if not ratios:
        return "–", None
    middle = statistics.median(ratios)
    return f"{middle:.2f}× ({min(ratios):.2f}–{max(ratios):.2f})", middle


def targets(times, files, fails):
    out = ["| target | " + " | ".join(label for _, _, label in files) + " |",
           f"|---|{'---|' * len(files)}"]
    rows = {"csv": [], "read": [], "floor": []}
    for key, _, _ in files:
        cell, middle = ratio_cell(paired_ratios(times, f"sas7-csv/{key}", f"veldrin-csv/{key}"))
        rows["csv"].append(cell if middle is None else f"{cell} {verdict(middle >= CSV_SPEEDUP)}")
        reader, label = fastest_reader(key, times, fails)
        if reader is None:
            rows["read"].append("–")
        else:
            cell, middle = ratio_cell(paired_ratios(times, f"{reader}/{key}", f"provider/{key}"))
            rows["read"].append(f"{cell} vs {label} {verdict(middle >= 1)}")
        cell, middle = ratio_cell(paired_ratios(times, f"veldrin-csv/{key}", f"cat/{key}"))
        rows["floor"].append(cell if middle is None else f"{cell} {verdict(middle <= FLOOR_MULTIPLE)}")
    out.append(f"| to CSV: `sas7` ÷ Veldrin, ≥ {CSV_SPEEDUP:g}× | {' | '.join(rows['csv'])} |")
    out.append(f"| reading: fastest reader ÷ provider, ≥ 1× | {' | '.join(rows['read'])} |")
    out.append(f"| far goal: Veldrin to CSV ÷ `cat`, ≤ {FLOOR_MULTIPLE:g}× | {' | '.join(rows['floor'])} |")
    return out


def load(scratch):
    path = scratch / "load.txt"
    if not path.exists():
        return ""
    loads = path.read_text().split()
    return (f" The machine's load average (1 minute, {MACHINE_CORES} cores) was {loads[0]} before the rounds and "
            f"{loads[-1]} after them.")


def noise(times, files, scratch):
    spreads = sorted(((s, name) for name, values in times.items()
                      if "/" in name and name.split("/")[1] in {k for k, _, _ in files}
                      and (s := spread(values)) is not None), reverse=True)
    if not spreads:
        return []
    middle = statistics.median(s for s, _ in spreads)
    worst = ", ".join(f"`{name}` {s:.0%}" for s, name in spreads[:3])
    return [f"How noisy the run was: over its rounds a command's times spread (largest minus smallest, "
            f"over the median) by {middle:.0%} for the median command; the widest: {worst}. "
            f"A ratio is the median of the ratios within each round, where the two ran side by side, "
            f"with the smallest and largest of them in brackets.{load(scratch)}"]


def split(scratch, times, files):
    path = scratch / "split.tsv"
    if not path.exists():
        return []
    runs = {}
    for line in path.read_text().splitlines():
        key, kernel, program = line.split("\t")
        k_wall, k_user, k_sys, _ = (float(x) for x in kernel.split())
        p_wall, p_user, p_sys, p_kib = (float(x) for x in program.split())
        runs.setdefault(key, []).append((k_wall, p_user + p_sys, k_user + k_sys - p_user - p_sys, p_kib))
    out = ["Which process takes the time to CSV: CPU seconds of each (user + system, `/usr/bin/time`), "
           "medians of a few runs outside the rounds. When the two overlap well the run takes about "
           f"as long as the busier one. Goal for the kernel: under {KERNEL_SHARE:.0%} of `sas7`'s time.", "",
           "| | " + " | ".join(label for _, _, label in files) + " |",
           f"|---|{'---:|' * len(files)}"]
    cells = {"wall": [], "program": [], "kernel": [], "share": [], "memory": []}
    for key, _, _ in files:
        got = runs.get(key)
        if not got:
            for c in cells.values():
                c.append("–")
            continue
        wall, program, kernel, kib = (statistics.median(x[i] for x in got) for i in range(4))
        cells["wall"].append(f"{wall:.2f}")
        cells["program"].append(f"{program:.2f}")
        cells["kernel"].append(f"{kernel:.2f}")
        cells["memory"].append(f"{kib / MIB:.1f} {verdict(kib / MIB < 16)}")
        sas7 = median_of(times.get(f"sas7-csv/{key}", []))
        cells["share"].append("–" if not sas7 else f"{kernel / sas7:.2f} {verdict(kernel / sas7 < KERNEL_SHARE)}")
    out.append(f"| wall seconds, to CSV | {' | '.join(cells['wall'])} |")
    out.append(f"| `veldrin` CPU seconds | {' | '.join(cells['program'])} |")
    out.append(f"| `minikernel` CPU seconds | {' | '.join(cells['kernel'])} |")
    out.append(f"| `minikernel` CPU ÷ `sas7` to CSV | {' | '.join(cells['share'])} |")
    out.append(f"| `veldrin` peak memory (MiB), under 16 | {' | '.join(cells['memory'])} |")
    return out


def memory(scratch):
    rows = []
    for line in (scratch / "memory.tsv").read_text().splitlines():
        n, kind, what, program, kernel = line.split("\t")
        rows.append((int(n), kind, what, int(program), None if kernel == "-" else int(kernel)))
    return rows


def comparison(times, rounds, big):
    t = {name: median_of(values) for name, values in times.items()}
    out = [f"Against the tools people use instead, on the two sasgen files of {big:,} rows "
           "(medians of the same rounds):", ""]
    out.append("| Comparison | file | Veldrin (s) | other (s) | other ÷ Veldrin | target | |")
    out.append("|---|---|---:|---:|---:|---:|---|")
    goals = {("csv", "u"): 3, ("csv", "c"): 2, ("none", "u"): 5, ("none", "c"): 5}
    for key, label in (("u", "uncompressed"), ("c", "CHAR-compressed")):
        for mode, ours, theirs, name in (
            ("csv", "veldrin-csv", "readstat-csv", "to CSV vs `readstat FILE out.csv`"),
            ("none", "veldrin-none", "pandas", "to memory vs `pandas.read_sas`"),
        ):
            a, b = t.get(f"{ours}/{key}"), t.get(f"{theirs}/{key}")
            if a is None or b is None:
                continue
            goal = goals[(mode, key)]
            out.append(f"| {name} | {label} | {a:.3f} | {b:.3f} | {b / a:.2f}× | ≥ {goal}× | {verdict(b / a >= goal)} |")
        a, b = t.get(f"provider/{key}"), t.get(f"readstat-stdout/{key}")
        if a is not None and b is not None:
            out.append(f"| provider alone vs `readstat FILE -` | {label} | {a:.3f} | {b:.3f} | {b / a:.2f}× | ≥ 4× | "
                       f"{verdict(b / a >= 4)} |")
    return out


def memory_table(scratch, big, small):
    out = ["Peak resident memory (MiB, `/usr/bin/time -f %M`). The minikernel's figure is the larger of its own "
           "and its children's (the kernel waits for the program), so it bounds the kernel from above.", ""]
    out.append(f"| Process | reading | file | {small:,} rows | {big:,} rows | growth | |")
    out.append("|---|---|---|---:|---:|---:|---|")
    by = {(n, kind, what): (p, k) for n, kind, what, p, k in memory(scratch)}
    for kind, label in (("none", "uncompressed"), ("char", "CHAR-compressed")):
        for process, what, pick in (
            ("veldrin", "none", 0), ("veldrin", "csv", 0),
            ("minikernel", "none", 1), ("minikernel", "csv", 1),
            ("provider alone", "provider", 0),
        ):
            s, b = by[(small, kind, what)][pick] / MIB, by[(big, kind, what)][pick] / MIB
            reading = {"none": "`--format none`", "csv": "`--format csv`", "provider": "ADO objects"}[what]
            ok = b < 16 and abs(b - s) <= 1
            out.append(f"| {process} | {reading} | {label} | {s:.1f} | {b:.1f} | {b - s:+.2f} | {verdict(ok)} |")
    out.append("")
    out.append("Target for every memory row: under 16 MiB, and within 1 MiB between the two sizes.")
    return out


def table(scratch, rounds, big, small):
    times = rounds_of(scratch, rounds)
    files = read_files(scratch)
    fails = read_fails(scratch)
    out = [f"Medians of {rounds} alternating rounds (one `hyperfine` call per round, every command once in it). "
           f"Files: {', '.join(f'{label} ({rows:,} rows)' for _, rows, label in files)}; see above for what "
           "each holds. \"fails\": the command did not read or write the whole file in the warm-up.", ""]
    out += side_by_side(times, files, fails, rounds)
    out += ["", "The targets, as ratios:", ""]
    out += targets(times, files, fails)
    out += [""] + noise(times, files, scratch)
    out += [""] + split(scratch, times, files)
    out += [""] + comparison(times, rounds, big)
    t = {name: median_of(values) for name, values in times.items()}
    out += ["", "| Floor: `cat FILE > /dev/null` | uncompressed | CHAR-compressed |", "|---|---:|---:|",
            f"| seconds | {t['cat/u']:.3f} | {t['cat/c']:.3f} |", ""]
    out += memory_table(scratch, big, small)
    return "\n".join(out)


def main():
    scratch, rounds, big, small, doc = Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    text = table(scratch, rounds, big, small)
    print(text)
    if doc == "-":
        return
    path = Path(doc)
    current = path.read_text() if path.exists() else f"# Performance\n\n{BEGIN}\n{END}\n"
    head, _, rest = current.partition(BEGIN)
    _, _, tail = rest.partition(END)
    path.write_text(f"{head}{BEGIN}\n{text}\n{END}{tail}")


if __name__ == "__main__":
    main()
