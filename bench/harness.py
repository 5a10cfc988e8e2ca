#!/usr/bin/env python3
"""Runs our program and its references interleaved and prints medians.

    harness.py --title TEXT [--pairs N] [--data-bytes N] [--note TEXT]...
               [--rows [CASE=]N]...
               --case NAME[:SPAN[:FIRST[:LAUNCH[:ROWS]]]] COMMAND
               --case NAME[:SPAN[:FIRST[:LAUNCH[:ROWS]]]] COMMAND ...

The first case is ours, the others are references. Every round runs each
case once, one after the other (A B C, A B C, ...; the order inside a round
rotates so that no case always runs first after the machine was idle), and
there are N rounds (at least 5), after one warm-up round whose runs are
checked but not counted (caches, the server's buffers and the page cache
warmed for every case alike). COMMAND is split like a shell line and run
directly (no shell), with its standard output read through a pipe.

For every run the harness takes:
  process  wall time from launch to exit, in ms
  first    time from launch to the first byte on standard output
  cpu      user plus system CPU time of the process, in ms (less noisy than
           wall time on a busy machine, but blind to waiting)
  rss      peak resident memory of the process (wait4's ru_maxrss)
and every "key=number" the program prints, plus "Time: N ms" lines (psql's
\\timing, summed as psql_ms). SPAN names the program's own figure for the
measured work (e.g. wall_ms, the time after connecting), FIRST the figure
for its first row counted like the span, LAUNCH the time of the first row
counted from the launch of the process ("out": the first byte on standard
output). "-" or nothing means none. ROWS names the figure holding the
number of rows the case produced (default "rows"; "lines" is the count of
lines it printed, psql's "Time:" lines left out).

--rows N checks every run of every case: its rows figure must equal N, or
the benchmark fails (a case that did less work must not look faster);
--rows CASE=N sets the expected count of one case.

--agree KEY checks that every run of every case that prints KEY prints the
same value (a sum over the values read, say): the cases read the same data,
not only as much of it.

--keys k1,k2 adds a table of more figures the programs print (the steps of
one run, say): their medians and median round ratios.

Printed: per case the medians; then, for every reference, the median of
the per-round ratios ours/reference (with the smallest and largest), over the program's own span where
both have one and over the whole process (wall and CPU time) always. QX_BENCH_PAIRS overrides
the number of rounds.
"""

import argparse
import fcntl
import os
import re
import shlex
import statistics
import sys
import time

F_SETPIPE_SZ = 1031
KV = re.compile(rb"\b([A-Za-z_][A-Za-z0-9_]*)=(-?[0-9]+(?:\.[0-9]+)?)\b")
PSQL_TIME = re.compile(rb"^Time: ([0-9]+(?:\.[0-9]+)?) ms", re.M)


class Case:
    def __init__(self, label, command):
        parts = label.split(":")
        self.name = parts[0]
        self.span = parts[1] if len(parts) > 1 and parts[1] not in ("", "-") else None
        self.first = parts[2] if len(parts) > 2 and parts[2] not in ("", "-") else None
        launch = parts[3] if len(parts) > 3 and parts[3] not in ("", "-") else None
        self.launch = "first_out_ms" if launch == "out" else launch
        self.rows = parts[4] if len(parts) > 4 and parts[4] not in ("", "-") else "rows"
        self.expect_rows = None
        self.argv = shlex.split(command)
        self.runs = []


def psql_times(block, times):
    """Appends the figures of psql's "Time: N ms" lines in `block` (whole
    lines, starting at a line start) to `times`."""
    at = 0 if block.startswith(b"Time: ") else block.find(b"\nTime: ")
    while at >= 0:
        start = at if at == 0 and block.startswith(b"Time: ") else at + 1
        m = PSQL_TIME.match(block, start)
        if m:
            times.append(float(m.group(1)))
        at = block.find(b"\nTime: ", start)


def run_once(case):
    """One run of a case: its whole-process figures and what it printed."""
    r, w = os.pipe()
    try:
        fcntl.fcntl(r, F_SETPIPE_SZ, 1 << 20)
    except OSError:
        pass
    env = dict(os.environ)
    t0 = time.monotonic_ns()
    # Lets a program report times since its launch on the same clock.
    env["QX_BENCH_T0_NS"] = str(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
    pid = os.fork()
    if pid == 0:
        try:
            os.dup2(w, 1)
            os.close(r)
            os.close(w)
            os.execvpe(case.argv[0], case.argv, env)
        finally:
            os._exit(127)
    os.close(w)
    first = None
    out_bytes = 0
    lines = 0
    times = []      # psql's Time lines, read from the whole output as it passes
    carry = b""     # the unfinished last line of what was read
    head = bytearray()
    tail = bytearray()
    while True:
        chunk = os.read(r, 1 << 20)
        if not chunk:
            break
        if first is None:
            first = (time.monotonic_ns() - t0) / 1e6
        out_bytes += len(chunk)
        lines += chunk.count(b"\n")
        data = carry + chunk
        end = data.rfind(b"\n")
        if end < 0:
            carry = data
        else:
            psql_times(data[:end + 1], times)
            carry = data[end + 1:]
        if len(head) < 65536:
            head += chunk[: 65536 - len(head)]
        tail += chunk
        if len(tail) > 131072:
            del tail[: len(tail) - 65536]
    os.close(r)
    if carry:
        psql_times(carry, times)
    _, status, usage = os.wait4(pid, 0)
    process_ms = (time.monotonic_ns() - t0) / 1e6
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed (exit %d): %s" % (case.name, os.waitstatus_to_exitcode(status), shlex.join(case.argv)))
    out = bytes(head) + b"\n" + bytes(tail) if len(head) >= 65536 else bytes(tail)
    figures = {k.decode(): float(v) for k, v in KV.findall(out)}
    if times:
        figures["psql_ms"] = sum(times)
    figures["lines"] = float(lines - len(times))
    figures["process_ms"] = process_ms
    figures["out_bytes"] = float(out_bytes)
    figures["rss_kb"] = float(usage.ru_maxrss)
    figures["cpu_ms"] = (usage.ru_utime + usage.ru_stime) * 1000
    if first is not None:
        figures["first_out_ms"] = first
    return figures


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, unit="", digits=1):
    return "-" if v is None else ("%.*f%s" % (digits, v, unit))


def fmt_figure(v):
    if v is None:
        return "-"
    return "%d" % v if float(v).is_integer() else "%.2f" % v


def fmt_ratio(v):
    if v is None:
        return "-"
    return "%.2f" % v if v >= 0.5 else "%.3g (1/%.0f)" % (v, 1 / v)


def fmt_ratios(ratios):
    """The median of round ratios with their smallest and largest."""
    if not ratios:
        return "-"
    return "%s (%s-%s)" % (fmt_ratio(median(ratios)), fmt_ratio(min(ratios)), fmt_ratio(max(ratios)))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--title", required=True)
    p.add_argument("--pairs", type=int, default=5)
    p.add_argument("--data-bytes", type=int, default=0)
    p.add_argument("--data-key", default="",
                   help="take the data size from this figure of our first run ([CASE:]KEY; out_bytes is "
                        "what a case printed)")
    p.add_argument("--note", action="append", default=[])
    p.add_argument("--rows", action="append", default=[],
                   help="[CASE=]N: the rows every run (of that case) must report")
    p.add_argument("--agree", action="append", default=[],
                   help="KEY: every run that prints this figure must print the same value")
    p.add_argument("--keys", default="", help="more figures the programs print, one table row each")
    p.add_argument("--case", nargs=2, action="append", metavar=("NAME[:SPAN[:FIRST]]", "COMMAND"), required=True)
    a = p.parse_args()
    pairs = max(5, int(os.environ.get("QX_BENCH_PAIRS", a.pairs)))
    cases = [Case(label, cmd) for label, cmd in a.case]
    if len(cases) < 2:
        sys.exit("a benchmark needs ours and at least one reference")
    for spec in a.rows:
        name, _, n = spec.rpartition("=")
        for c in cases:
            if not name or c.name == name:
                c.expect_rows = int(n)

    agreed = {}

    def checked(case):
        figures = run_once(case)
        for key in a.agree:
            if key not in figures:
                continue
            seen = agreed.setdefault(key, (figures[key], case.name))
            if figures[key] != seen[0]:
                sys.exit("%s printed %s=%s, %s printed %s: %s" % (
                    case.name, key, fmt_figure(figures[key]), seen[1], fmt_figure(seen[0]),
                    shlex.join(case.argv)))
        if case.expect_rows is not None:
            got = figures.get(case.rows)
            if got is None or int(got) != case.expect_rows:
                sys.exit("%s produced %s rows (%s), expected %d: %s" % (
                    case.name, "no" if got is None else "%d" % got, case.rows, case.expect_rows,
                    shlex.join(case.argv)))
        return figures

    # One warm-up round, not counted.
    for case in cases:
        checked(case)
    for rnd in range(pairs):
        shift = rnd % len(cases)
        for case in cases[shift:] + cases[:shift]:
            case.runs.append(checked(case))

    print("%s  (%d interleaved rounds after a warm-up round, medians)" % (a.title, pairs))
    for n in a.note:
        print("  " + n)
    checks = ["%s %d (%s)" % (c.name, c.expect_rows, c.rows) for c in cases if c.expect_rows is not None]
    if checks:
        print("  rows checked in every run: " + ", ".join(checks))
    for key in a.agree:
        if key in agreed:
            holders = [c.name for c in cases if c.runs and key in c.runs[0]]
            print("  %s=%s the same in every run of %s" % (key, fmt_figure(agreed[key][0]), ", ".join(holders)))
    if a.data_key:
        name, _, key = a.data_key.rpartition(":")
        source = next((c for c in cases if c.name == name), cases[0])
        if key in source.runs[0]:
            a.data_bytes = int(source.runs[0][key])
    if a.data_bytes:
        print("  data as text: %s" % (("%.1f MB" % (a.data_bytes / 1048576)) if a.data_bytes >= 1048576
                                      else ("%.1f KB" % (a.data_bytes / 1024))))
    width = max(len(c.name) for c in cases)
    print("  %-*s %10s %10s %14s %11s %9s %9s" % (width, "", "span ms", "first ms", "launch-first", "process ms",
                                                   "cpu ms", "peak MB"))
    for c in cases:
        def med(key):
            return median([r.get(key) for r in c.runs]) if key else None
        print("  %-*s %10s %10s %14s %11s %9s %9s" % (
            width, c.name, fmt(med(c.span)), fmt(med(c.first), digits=2), fmt(med(c.launch), digits=2),
            fmt(med("process_ms")), fmt(med("cpu_ms"), digits=0), fmt(med("rss_kb") / 1024)))
    ours = cases[0]
    for ref in cases[1:]:
        parts = []
        if ours.span and ref.span:
            ratios = [o[ours.span] / r[ref.span] for o, r in zip(ours.runs, ref.runs)
                      if ours.span in o and ref.span in r and r[ref.span] > 0]
            parts.append("span %s" % fmt_ratios(ratios))
        for key, label in (("process_ms", "process"), ("cpu_ms", "process cpu")):
            ratios = [o[key] / r[key] for o, r in zip(ours.runs, ref.runs) if r[key] > 0]
            parts.append("%s %s" % (label, fmt_ratios(ratios)))
        print("  ratio %s/%s (median of round ratios, min-max): %s" % (ours.name, ref.name, ", ".join(parts)))
    keys = [k for k in a.keys.split(",") if k]
    if keys:
        print("  %-14s %s  %s" % ("figure", " ".join("%12s" % c.name for c in cases),
                                   " ".join("%16s" % ("%s/%s" % (ours.name, r.name)) for r in cases[1:])))
        for k in keys:
            meds = " ".join("%12s" % fmt_figure(median([r.get(k) for r in c.runs])) for c in cases)
            ratios = " ".join("%16s" % fmt_ratio(median([o[k] / r[k] for o, r in zip(ours.runs, ref.runs)
                                                         if k in o and r.get(k)]))
                              for ref in cases[1:])
            print("  %-14s %s  %s" % (k, meds, ratios))
    # The raw figures, for a look at the spread.
    for c in cases:
        key = c.span or "process_ms"
        print("  runs %-*s %s: %s" % (width, c.name, key,
                                     " ".join(fmt(r.get(key), digits=0) for r in c.runs)))


if __name__ == "__main__":
    main()
