#!/usr/bin/env python3
# Runs every benchmark binary of two builds in turn (before, after, before, after),
# pinned to two cores, and prints one table row per benchmark: best before, best after, ratio.
import json, os, subprocess, sys
before, after, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 2
cores = os.environ.get("CORES", "12,13")
names = sorted(n for n in os.listdir(os.path.join(before, "bench")) if n.endswith("_bench") and os.path.exists(os.path.join(after, "bench", n)))
res = {}
for name in names:
    for r in range(rounds):
        for side, root in (("before", before), ("after", after)):
            out = subprocess.run(["taskset", "-c", cores, os.path.join(root, "bench", name), "--benchmark_format=json"],
                                 capture_output=True, text=True, cwd=root)
            try:
                data = json.loads(out.stdout)
            except Exception:
                print(f"# {name} {side} failed: {out.stderr[-300:]}", file=sys.stderr); continue
            for b in data["benchmarks"]:
                if b.get("run_type") == "aggregate": continue
                key = (name, b["name"])
                res.setdefault(key, {"before": [], "after": [], "unit": b["time_unit"]})[side].append(b["real_time"])
print("| Benchmark | Before | After | Ratio |\n|---|---|---|---|")
for (name, bench), v in res.items():
    if not v["before"] or not v["after"]: continue
    fmt = lambda xs: " / ".join(f"{x:.3g}" for x in xs) + " " + v["unit"]
    print(f"| `{bench}` ({name}) | {fmt(v['before'])} | {fmt(v['after'])} | {min(v['after'])/min(v['before']):.2f} |")
