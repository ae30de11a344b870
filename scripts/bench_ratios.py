#!/usr/bin/env python3
"""Prints the side-by-side ratios of a benchmark run (Google Benchmark JSON): every "vs_<peer>" counter, one line
each, as the peer's time over ours (above 1 = we are faster) and as ours over the peer's (below 1 = we are faster)."""
import json
import sys


def main(path):
    with open(path, encoding="utf-8") as f:
        run = json.load(f)
    rows = []
    for bench in run.get("benchmarks", []):
        if bench.get("run_type") == "aggregate" and bench.get("aggregate_name") != "median":
            continue
        for key, value in bench.items():
            if key.startswith("vs_") and isinstance(value, (int, float)) and value > 0:
                rows.append((bench["name"], key[3:], value))
    if not rows:
        print("no side-by-side ratios in this run")
        return 0
    width = max(len(name) for name, _, _ in rows)
    print(f"{'benchmark':<{width}}  {'peer':<12} {'peer/ours':>10} {'ours/peer':>10}")
    for name, peer, value in rows:
        print(f"{name:<{width}}  {peer:<12} {value:>10.2f} {1.0 / value:>10.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
