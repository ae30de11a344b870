#!/usr/bin/env python3
"""Prints the side-by-side ratios of a benchmark run (Google Benchmark JSON) as one table, path | peer | peer/ours |
fair: every "vs_<peer>" counter, one row each, as the peer's time over ours (above 1 = we are faster). A row whose
benchmark set "speed_only" (every pair of the row) or "speed_only_<peer>" (that pair) compares sides that do different
work: its fair column says "speed only" and it is not counted among the leads. Ends with the count of fair pairs and
of those we lead."""
import json
import sys


def ratio_rows(run):
    """(path, peer, peer over ours, fair) for every side-by-side ratio of the run."""
    rows = []
    for bench in run.get("benchmarks", []):
        if bench.get("run_type") == "aggregate" and bench.get("aggregate_name") != "median":
            continue
        whole_row_speed_only = bench.get("speed_only", 0) > 0
        for key, value in bench.items():
            if key.startswith("vs_") and isinstance(value, (int, float)) and value > 0:
                peer = key[3:]
                fair = not whole_row_speed_only and not bench.get("speed_only_" + peer, 0) > 0
                rows.append((bench["name"], peer, value, fair))
    return rows


def main(path):
    with open(path, encoding="utf-8") as f:
        run = json.load(f)
    rows = ratio_rows(run)
    if not rows:
        print("no side-by-side ratios in this run")
        return 0
    path_width = max(len("path"), max(len(name) for name, _, _, _ in rows))
    peer_width = max(len("peer"), max(len(peer) for _, peer, _, _ in rows))
    print(f"| {'path':<{path_width}} | {'peer':<{peer_width}} | peer/ours | fair       |")
    print(f"|{'-' * (path_width + 2)}|{'-' * (peer_width + 2)}|----------:|------------|")
    for name, peer, value, fair in rows:
        verdict = "yes" if fair else "speed only"
        print(f"| {name:<{path_width}} | {peer:<{peer_width}} | {value:>9.2f} | {verdict:<10} |")
    fair_values = [value for _, _, value, fair in rows if fair]
    leads = sum(1 for value in fair_values if value >= 1.0)
    print(f"\n{len(fair_values)} fair pairs, {leads} of them with peer/ours >= 1; "
          f"{len(rows) - len(fair_values)} pairs compare speed only")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
