#!/usr/bin/env python3
"""Prints the side-by-side ratios of a benchmark run (Google Benchmark JSON) as one table, path | peer | peer/ours |
fair: every "vs_<peer>" counter, one row each, as the peer's time over ours (above 1 = we are faster). A row whose
benchmark set "speed_only" (every pair of the row) or "speed_only_<peer>" (that pair) compares sides that do different
work: its fair column says "speed only" and it is not counted among the leads. A peer whose name ends in "_floor" is a
floor, not a peer: a bare loop that does only part of the work (a copy, a push into a container), which shows how close
we come to the machine's limit; its fair column says "floor" and it is not counted either. Ends with the count of fair
pairs and of those we lead, the operations a user runs apart from the rows that time one kernel on one row or tile
(their benchmark set "kernel_<source>"), which are counted by the kind of source they compose (opaque, mixed,
transparent)."""
import json
import sys


def kernel_source(bench):
    """The kind of source of a row that times one kernel ("opaque", "mixed", "transparent"), or None."""
    for key, value in bench.items():
        if key.startswith("kernel_") and isinstance(value, (int, float)) and value > 0:
            return key[len("kernel_"):]
    return None


def ratio_rows(run):
    """(path, peer, peer over ours, verdict, kernel source or None) for every side-by-side ratio of the run; the
    verdict is "yes", "speed only" or "floor"."""
    rows = []
    for bench in run.get("benchmarks", []):
        if bench.get("run_type") == "aggregate" and bench.get("aggregate_name") != "median":
            continue
        whole_row_speed_only = bench.get("speed_only", 0) > 0
        for key, value in bench.items():
            if key.startswith("vs_") and isinstance(value, (int, float)) and value > 0:
                peer = key[3:]
                if peer.endswith("_floor"):
                    verdict = "floor"
                elif whole_row_speed_only or bench.get("speed_only_" + peer, 0) > 0:
                    verdict = "speed only"
                else:
                    verdict = "yes"
                rows.append((bench["name"], peer, value, verdict, kernel_source(bench)))
    return rows


def main(path):
    with open(path, encoding="utf-8") as f:
        run = json.load(f)
    rows = ratio_rows(run)
    if not rows:
        print("no side-by-side ratios in this run")
        return 0
    path_width = max(len("path"), max(len(name) for name, *_ in rows))
    peer_width = max(len("peer"), max(len(peer) for _, peer, *_ in rows))
    print(f"| {'path':<{path_width}} | {'peer':<{peer_width}} | peer/ours | fair       |")
    print(f"|{'-' * (path_width + 2)}|{'-' * (peer_width + 2)}|----------:|------------|")
    for name, peer, value, verdict, _ in rows:
        print(f"| {name:<{path_width}} | {peer:<{peer_width}} | {value:>9.2f} | {verdict:<10} |")
    fair = [(value, source) for _, _, value, verdict, source in rows if verdict == "yes"]
    leads = sum(1 for value, _ in fair if value >= 1.0)
    floors = sum(1 for _, _, _, verdict, _ in rows if verdict == "floor")
    print(f"\n{len(fair)} fair pairs, {leads} of them with peer/ours >= 1; "
          f"{len(rows) - len(fair) - floors} pairs compare speed only; {floors} against a floor")
    operations = [value for value, source in fair if source is None]
    print(f"of the fair pairs, {len(operations)} time an operation a user runs, "
          f"{sum(1 for value in operations if value >= 1.0)} of them with peer/ours >= 1")
    for kind in ("opaque", "mixed", "transparent"):
        kernels = [value for value, source in fair if source == kind]
        if kernels:
            print(f"{len(kernels)} time one kernel on a row or tile of {kind} pixels, "
                  f"{sum(1 for value in kernels if value >= 1.0)} of them with peer/ours >= 1")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
