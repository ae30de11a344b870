"""A small reader of CMX 3600 edit decision lists, for the tests of the list export.

It follows the public description of the format: an optional "TITLE:" line and an optional "FCM:" line (frame code
mode, DROP FRAME or NON-DROP FRAME), then events. An event line holds the event number (three digits), the reel name
(at most eight characters), the track (V, A, A2, B, AA, A2/V, AA/V or NONE), the transition (C for a cut; D, W### or
K followed by a duration) and four time codes: source in, source out, record in and record out. Lines starting with
"*" are notes or comments that belong to the event before them; "AUD 3" and "AUD 4" name the third and fourth audio
channels of the event before them. Empty lines separate events.

Usage: cmx3600_reader.py LIST FRAMES_PER_SECOND
Prints the title, the frame code mode, then one line per event:
  number|reel|track|transition|source in|source out|record in|record out|clip name|audio channels
with the time codes as frame counts. Any line that does not follow the format, a time code out of range, or an event
whose record length differs from its source length ends the run with status 1 and a message on standard error.
"""
import re
import sys

TRACKS = {"V", "A", "A2", "B", "AA", "A2/V", "AA/V", "NONE"}
TIMECODE = re.compile(r"^(\d\d):(\d\d):(\d\d)[:;.](\d\d)$")


def fail(number, line, why):
    sys.stderr.write("line %d: %s: %r\n" % (number, why, line))
    sys.exit(1)


def frames_of(code, fps, drop, number, line):
    match = TIMECODE.match(code)
    if not match:
        fail(number, line, "not a time code")
    hours, minutes, seconds, frames = (int(part) for part in match.groups())
    nominal = int(round(fps))
    if minutes > 59 or seconds > 59 or frames >= nominal:
        fail(number, line, "time code out of range")
    total = ((hours * 60 + minutes) * 60 + seconds) * nominal + frames
    if drop:
        # Drop-frame numbering skips frame numbers 0 and 1 of every minute that is not a multiple of ten.
        if seconds == 0 and frames < 2 and minutes % 10 != 0:
            fail(number, line, "a frame number that drop-frame time code skips")
        all_minutes = hours * 60 + minutes
        total -= 2 * (all_minutes - all_minutes // 10)
    return total


def read(path, fps):
    with open(path, "rb") as handle:
        data = handle.read()
    if b"\r" in data:
        fail(0, "", "carriage return in the list")
    lines = data.decode("latin-1").split("\n")
    title = None
    mode = None
    drop = False
    events = []
    for number, line in enumerate(lines, 1):
        if line.startswith("TITLE:"):
            if events or title is not None:
                fail(number, line, "title out of place")
            title = line[len("TITLE:"):].strip()
            continue
        if line.startswith("FCM:"):
            mode = line[len("FCM:"):].strip()
            if mode not in ("DROP FRAME", "NON-DROP FRAME"):
                fail(number, line, "unknown frame code mode")
            drop = mode == "DROP FRAME"
            continue
        if line.strip() == "":
            continue
        if line.startswith("*"):
            if not events:
                fail(number, line, "note before the first event")
            note = line[1:].strip()
            if note.startswith("FROM CLIP NAME:"):
                events[-1]["clip"] = note[len("FROM CLIP NAME:"):].strip()
            continue
        if re.match(r"^AUD\s+[34]$", line):
            if not events:
                fail(number, line, "audio note before the first event")
            events[-1]["aud"].append(int(line.split()[1]))
            continue
        fields = line.split()
        if len(fields) not in (8, 9):
            fail(number, line, "not an event line")
        event, reel, track, transition = fields[:4]
        if not re.match(r"^\d{3}$", event):
            fail(number, line, "bad event number")
        if len(reel) > 8:
            fail(number, line, "reel name too long")
        if track.upper() not in TRACKS:
            fail(number, line, "unknown track")
        if transition.upper() == "C":
            if len(fields) != 8:
                fail(number, line, "a cut with a duration")
        elif re.match(r"^(D|K|W\d{3})$", transition.upper()):
            if len(fields) != 9 or not fields[4].isdigit():
                fail(number, line, "a transition without its duration")
        else:
            fail(number, line, "unknown transition")
        codes = [frames_of(code, fps, drop, number, line) for code in fields[-4:]]
        source_in, source_out, record_in, record_out = codes
        if source_out < source_in or record_out < record_in:
            fail(number, line, "an event that ends before it starts")
        if source_out - source_in != record_out - record_in:
            fail(number, line, "record length differs from source length")
        events.append({"number": int(event), "reel": reel, "track": track, "transition": transition,
                       "codes": codes, "clip": "", "aud": []})
    if mode is None:
        fail(0, "", "no frame code mode")
    print("TITLE|%s" % (title or ""))
    print("FCM|%s" % mode)
    for event in events:
        print("%d|%s|%s|%s|%d|%d|%d|%d|%s|%s" % (
            event["number"], event["reel"], event["track"], event["transition"], event["codes"][0],
            event["codes"][1], event["codes"][2], event["codes"][3], event["clip"],
            ",".join(str(channel) for channel in event["aud"])))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.stderr.write("usage: cmx3600_reader.py LIST FRAMES_PER_SECOND\n")
        sys.exit(2)
    read(sys.argv[1], float(sys.argv[2]))
