"""Medians and ratios of a bench/run, as a Markdown table.

summarise.py SCRATCH ROUNDS BIG_ROWS SMALL_ROWS DOC
DOC is docs/performance.md (its measured section is replaced) or - (print only).
"""
import json
import statistics
import sys
from pathlib import Path

BEGIN = "<!-- bench/run: measured section, rewritten by every run -->"
END = "<!-- bench/run: end of measured section -->"
MIB = 1024.0


def medians(scratch, rounds):
    times = {}
    for r in range(1, rounds + 1):
        for result in json.loads((scratch / f"round{r}.json").read_text())["results"]:
            times.setdefault(result["command"], []).extend(result["times"])
    return {name: statistics.median(values) for name, values in times.items()}


def memory(scratch):
    rows = []
    for line in (scratch / "memory.tsv").read_text().splitlines():
        n, kind, what, program, kernel = line.split("\t")
        rows.append((int(n), kind, what, int(program), None if kernel == "-" else int(kernel)))
    return rows


def verdict(ok):
    return "met" if ok else "**not met**"


def table(scratch, rounds, big, small):
    t = medians(scratch, rounds)
    out = [f"Medians of {rounds} alternating rounds, {big:,} rows of 5 numeric and 5 text columns.", ""]
    out.append("| Comparison | file | Veldrin (s) | other (s) | other ÷ Veldrin | target | |")
    out.append("|---|---|---:|---:|---:|---:|---|")
    targets = {("csv", "none"): 3, ("csv", "char"): 2, ("none", "none"): 5, ("none", "char"): 5}
    for kind, label in (("none", "uncompressed"), ("char", "CHAR-compressed")):
        for mode, ours, theirs, name in (
            ("csv", "veldrin-csv", "readstat-csv", "to CSV vs `readstat FILE out.csv`"),
            ("none", "veldrin-none", "pandas", "to memory vs `pandas.read_sas`"),
        ):
            a, b = t[f"{ours}/{kind}"], t[f"{theirs}/{kind}"]
            goal = targets[(mode, kind)]
            out.append(f"| {name} | {label} | {a:.3f} | {b:.3f} | {b / a:.2f}× | ≥ {goal}× | {verdict(b / a >= goal)} |")
        a, b = t[f"provider/{kind}"], t[f"readstat-stdout/{kind}"]
        out.append(f"| provider alone vs `readstat FILE -` | {label} | {a:.3f} | {b:.3f} | {b / a:.2f}× | ≥ 4× | "
                   f"{verdict(b / a >= 4)} |")
    out.append("")
    out.append("| Floor: `cat FILE > /dev/null` | uncompressed | CHAR-compressed |")
    out.append("|---|---:|---:|")
    out.append(f"| seconds | {t['cat/none']:.3f} | {t['cat/char']:.3f} |")
    out.append("")

    mem = memory(scratch)
    out.append("Peak resident memory (MiB, `/usr/bin/time -f %M`). The minikernel's figure is the larger of its own "
               "and its children's (the kernel waits for the program), so it bounds the kernel from above.")
    out.append("")
    out.append(f"| Process | reading | file | {small:,} rows | {big:,} rows | growth | |")
    out.append("|---|---|---|---:|---:|---:|---|")
    by = {(n, kind, what): (p, k) for n, kind, what, p, k in mem}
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
