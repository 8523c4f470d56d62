#!/usr/bin/env python3
"""The viewer against VLC's Qt interface, in the same run, alternating, medians.

  launch   start to the main window mapped: the viewer on the demo card, `vlc --intf qt` on one
           recording of it
  memory   PSS of every process of each (the viewer and its web processes), idle: the viewer on the
           demo card with the map never opened, VLC with nothing open
  mapmem   PSS (and RSS) of every process of each while the 1080p30 recording plays: the viewer with
           the map shown and the recording's track drawn (the clip given the demo drive's telemetry),
           VLC playing the same file at the viewer's picture size; the median of samples a second apart
  play     CPU of every process of each plus the X server while a 1080p30 recording plays, the
           viewer with the list shown and then with the map shown, VLC with its picture at the
           viewer's picture size

Runs its own Xvfb (no GPU: Mesa's software rasteriser is all the OpenGL there is). With --pin every
program (Xvfb included) runs under `taskset -c 0,1` (or the --cpus given).

  bench/viewer/viewer_vs_vlc.py BUILD_DIR [--runs N] [--pin [--cpus LIST]] [--only launch,memory,mapmem,play] [--mapwait PATH]
                                [--viewer-env NAME=VALUE ...]

--viewer-env sets a variable for the viewer alone (VLC runs without it), to try a setting on one side.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

DISPLAY = ":97"
# The viewer's picture in its 1020 x 640 start window: the video box is 656 x 372 points.
PICTURE = (656, 369)
# Where the map button sits in the start window (the right half of the side button strip).
MAP_BUTTON = (926, 66)
PLAY_SETTLE_S = 4.0
PLAY_MEASURE_S = 10.0
IDLE_SETTLE_S = 6.0
MEMORY_SAMPLES = 5


# VLC refuses to run as root, and the web view should keep its sandbox: both run as this user.
RUN_AS = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


CPUS = "0,1"  # --cpus


def pinned(cmd, pin):
    if os.geteuid() == 0:
        cmd = RUN_AS + cmd
    return (["taskset", "-c", CPUS] + cmd) if pin else cmd


def children(pid):
    """pid and all its descendants."""
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        # Every thread's children: Chromium starts its processes from a launcher thread.
        try:
            threads = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for t in threads:
            try:
                with open(f"/proc/{p}/task/{t}/children") as f:
                    todo += [int(c) for c in f.read().split()]
            except OSError:
                pass
    return tree


def cpu_ticks(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total


def pss_kib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def rss_kib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def stop(proc):
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


def start(cmd, env):
    return subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)


def wait_window(pid, env, timeout=180):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
                             env=env, capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.1)
    raise RuntimeError("no window")


def make_media(build, work):
    card = os.path.join(work, "demo-card")
    subprocess.run([os.path.join(build, "tool", "torva-tool"), "demo-card", card], check=True,
                   stdout=subprocess.DEVNULL)
    recordings = sorted(os.path.join(d, f) for d, _, fs in os.walk(card) for f in fs
                        if f.lower().endswith(".mp4"))
    hd = os.path.join(work, "hd")
    os.makedirs(hd)
    clip = os.path.join(hd, "alwa_20260101_120000_F.mp4")
    subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                    "testsrc2=size=1920x1080:rate=30", "-t", "60", "-c:v", "libx264", "-preset", "veryfast",
                    "-pix_fmt", "yuv420p", "-g", "30", clip], check=True)
    # The same pictures with a telemetry track: "moov" first, as the camera writes it.
    track = os.path.join(work, "track", "alwa_20260101_120000_F.mp4")
    os.makedirs(os.path.dirname(track))
    subprocess.run(["ffmpeg", "-loglevel", "error", "-i", clip, "-c", "copy", "-movflags", "+faststart", track],
                   check=True)
    subprocess.run([os.path.join(build, "bench", "viewer", "track_clip"), track, "60"], check=True)
    return card, recordings[0], clip, track


VIEWER_ENV = []  # --viewer-env


def viewer_cmd(build):
    # Through env(1), so that the variables reach the viewer and not VLC.
    return (["env"] + VIEWER_ENV if VIEWER_ENV else []) + [os.path.join(build, "app", "torva-viewer")]


def vlc_cmd():
    return ["vlc", "--intf", "qt", "--no-qt-privacy-ask", "--no-qt-error-dialogs", "--no-metadata-network-access",
            "--no-qt-recentplay", "--no-audio"]


def measure_launch(args, env, card, recording):
    mapwait = args.mapwait or os.path.join(args.build, "bench", "viewer", "mapwait")
    out = {}
    for name, cmd in (("viewer", viewer_cmd(args.build) + [card]), ("vlc", vlc_cmd() + [recording])):
        r = subprocess.run(pinned([mapwait] + cmd, args.pin), env=env, capture_output=True, text=True)
        out[name] = float(r.stdout.strip())
    return out


def measure_memory(args, env, card):
    out = {}
    for name, cmd in (("viewer", viewer_cmd(args.build) + [card]), ("vlc", vlc_cmd())):
        proc = start(pinned(cmd, args.pin), env)
        try:
            wait_window(proc.pid, env)
            time.sleep(IDLE_SETTLE_S)
            pids = children(proc.pid)
            out[name] = (pss_kib(pids) / 1024, rss_kib(pids) / 1024, len(pids))
        finally:
            stop(proc)
    return out


def play_cpu(args, env, cmd, xvfb, show_map=False):
    proc = start(pinned(cmd, args.pin), env)
    try:
        window = wait_window(proc.pid, env)
        if show_map:
            subprocess.run(["xdotool", "mousemove", "--window", window, str(MAP_BUTTON[0]), str(MAP_BUTTON[1]),
                            "click", "1"], env=env, check=True)
        time.sleep(PLAY_SETTLE_S)
        pids = children(proc.pid)
        if show_map and len(pids) < 2:
            raise RuntimeError("the map did not open (no web process)")
        hz = os.sysconf("SC_CLK_TCK")
        t0, a0, x0 = time.monotonic(), cpu_ticks(pids), cpu_ticks([xvfb.pid])
        time.sleep(PLAY_MEASURE_S)
        pids = children(proc.pid)
        t1, a1, x1 = time.monotonic(), cpu_ticks(pids), cpu_ticks([xvfb.pid])
        wall = t1 - t0
        return (100.0 * (a1 - a0) / hz / wall, 100.0 * (x1 - x0) / hz / wall)
    finally:
        stop(proc)


def play_memory(args, env, cmd, show_map=False):
    proc = start(pinned(cmd, args.pin), env)
    try:
        window = wait_window(proc.pid, env)
        if show_map:
            subprocess.run(["xdotool", "mousemove", "--window", window, str(MAP_BUTTON[0]), str(MAP_BUTTON[1]),
                            "click", "1"], env=env, check=True)
        time.sleep(PLAY_SETTLE_S + 2.0)
        pss, rss = [], []
        for _ in range(MEMORY_SAMPLES):
            pids = children(proc.pid)
            if show_map and len(pids) < 2:
                raise RuntimeError("the map did not open (no web process)")
            pss.append(pss_kib(pids) / 1024)
            rss.append(rss_kib(pids) / 1024)
            time.sleep(1.0)
        return (statistics.median(pss), statistics.median(rss), len(pids))
    finally:
        stop(proc)


def measure_mapmem(args, env, track):
    vlc = vlc_cmd() + ["--zoom", f"{PICTURE[0] / 1920:.6f}", "--loop", track]
    out = {}
    for name, cmd, show_map in (("viewer", viewer_cmd(args.build) + [track], True), ("vlc", vlc, False)):
        out[name] = play_memory(args, env, cmd, show_map)
    return out


def measure_play(args, env, clip, xvfb):
    # VLC sizes its window to the picture: zoomed from 1920 x 1080 to the viewer's picture width.
    vlc = vlc_cmd() + ["--zoom", f"{PICTURE[0] / 1920:.6f}", "--loop", clip]
    return {
        "viewer list": play_cpu(args, env, viewer_cmd(args.build) + [clip], xvfb),
        "viewer map": play_cpu(args, env, viewer_cmd(args.build) + [clip], xvfb, show_map=True),
        "vlc": play_cpu(args, env, vlc, xvfb),
    }


def med(values):
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pin", action="store_true")
    parser.add_argument("--cpus", default="0,1", help="the CPUs of --pin (taskset list)")
    parser.add_argument("--only", default="launch,memory,mapmem,play")
    parser.add_argument("--viewer-env", action="append", default=[], metavar="NAME=VALUE",
                        help="a variable for the viewer alone (repeatable)")
    parser.add_argument("--mapwait", help="mapwait program, when BUILD_DIR has none (an older build)")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    global CPUS, VIEWER_ENV
    CPUS = args.cpus
    VIEWER_ENV = args.viewer_env
    only = set(args.only.split(","))

    work = tempfile.mkdtemp(prefix="viewer-bench-")
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = dict(os.environ, DISPLAY=DISPLAY, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               QT_QPA_PLATFORM="xcb")
    env.pop("XDG_RUNTIME_DIR", None)
    env.pop("QT_QUICK_BACKEND", None)
    os.chmod(work, 0o755)
    if os.geteuid() == 0:
        os.chown(home, 65534, 65534)
    xvfb_cmd = ["Xvfb", DISPLAY, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-ac"]
    xvfb = subprocess.Popen((["taskset", "-c", CPUS] + xvfb_cmd) if args.pin else xvfb_cmd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        end = time.monotonic() + 10
        while not os.path.exists("/tmp/.X11-unix/X" + DISPLAY[1:]) and time.monotonic() < end:
            time.sleep(0.05)
        card, recording, clip, track = make_media(args.build, work)
        launch, memory, mapmem, play = [], [], [], []
        for run in range(args.runs):
            if "launch" in only:
                launch.append(measure_launch(args, env, card, recording))
            if "memory" in only:
                memory.append(measure_memory(args, env, card))
            if "mapmem" in only:
                mapmem.append(measure_mapmem(args, env, track))
            if "play" in only:
                play.append(measure_play(args, env, clip, xvfb))
            print(f"run {run + 1}: launch {launch[-1] if launch else '-'} memory {memory[-1] if memory else '-'} "
                  f"mapmem {mapmem[-1] if mapmem else '-'} play {play[-1] if play else '-'}", file=sys.stderr)
        print(f"runs {args.runs}, pinned {args.pin}")
        if launch:
            v, c = med([r["viewer"] for r in launch]), med([r["vlc"] for r in launch])
            print(f"launch to mapped: viewer {v:.0f} ms, vlc {c:.0f} ms, ratio {v / c:.2f} (goal <= 1.2)")
        if memory:
            v = med([r["viewer"][0] for r in memory])
            c = med([r["vlc"][0] for r in memory])
            vr = med([r["viewer"][1] for r in memory])
            cr = med([r["vlc"][1] for r in memory])
            n = memory[-1]["viewer"][2]
            # RSS is the goal's measure: PSS splits shared pages with every other process that maps
            # the same libraries, so it changes with whatever else runs on the machine.
            print(f"idle RSS: viewer {vr:.0f} MiB ({n} processes), vlc {cr:.0f} MiB, ratio {vr / cr:.2f} "
                  f"(goal <= 1.5); PSS viewer {v:.0f} MiB, vlc {c:.0f} MiB")
        if mapmem:
            for i, what in ((0, "PSS"), (1, "RSS")):
                v = [r["viewer"][i] for r in mapmem]
                c = [r["vlc"][i] for r in mapmem]
                print(f"playing 1080p30, {what}: viewer with the map and track {med(v):.0f} MiB ({min(v):.0f}-{max(v):.0f}, "
                      f"{mapmem[-1]['viewer'][2]} processes), vlc {med(c):.0f} MiB ({min(c):.0f}-{max(c):.0f}), "
                      f"ratio {med(v) / med(c):.2f}" + (" (goal <= 1.0)" if what == "PSS" else ""))
        if play:
            vlc = med([r["vlc"][0] for r in play])
            vlcx = med([r["vlc"][1] for r in play])
            for key, goal in (("viewer list", 1.0), ("viewer map", 1.3)):
                a = med([r[key][0] for r in play])
                x = med([r[key][1] for r in play])
                print(f"play 1080p30, {key}: {a:.0f} % (+ X server {x:.0f} %), vlc {vlc:.0f} % (+ X server "
                      f"{vlcx:.0f} %), ratio {a / vlc:.2f}, with X {(a + x) / (vlc + vlcx):.2f} (goal <= {goal})")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
