"""The bed's dealings with processes: running commands, walking a process tree,
measuring it, and collecting the orphans handed to us as subreaper."""

import ctypes
import os
import subprocess
from pathlib import Path

# Children die with the bed, even when a timeout kills it: nothing outlives a test.
DIE_WITH_BED = ["setpriv", "--pdeathsig", "KILL", "--"]
# Settings of a sanitizer build (the asan test preset) that programs must keep.
SANITIZER_VARIABLES = ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "G_SLICE")


def run(*command, **kwargs):
    """Runs a command to its end; its output, or an exception if it failed."""
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def sanitizer_settings():
    """The sanitizer settings this process was given, for the environment of a program."""
    return {name: os.environ[name] for name in SANITIZER_VARIABLES if name in os.environ}


def become_subreaper():
    """WebKit's helper processes outlive a killed program; they must come back to us."""
    pr_set_child_subreaper = 36
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(pr_set_child_subreaper, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command name: state, parent pid, ..."""
    return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()


def children_by_parent():
    """Each pid's children, read from /proc in one pass."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                children.setdefault(int(stat_fields(entry)[1]), []).append(int(entry))
            except OSError:
                continue  # gone meanwhile
    return children


def children_of(pid):
    """Pids whose parent is pid, read from /proc."""
    return children_by_parent().get(pid, [])


def descendants_of(pid):
    children = children_by_parent()
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


def alive(pid):
    """Whether pid runs: neither gone nor a zombie waiting to be collected."""
    try:
        return stat_fields(pid)[0] != "Z"
    except OSError:
        return False


def executable_name(pid):
    try:
        return os.path.basename(os.readlink(f"/proc/{pid}/exe"))
    except OSError:
        return ""


def pss_kib(pid, field="Pss"):
    """A field of the process's smaps_rollup: Pss, or a part of it such as Pss_Anon."""
    try:
        for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
            if line.startswith(field + ":"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def reap_orphans(own):
    """Collects zombies handed to us as subreaper, leaving the children in own alone."""
    for pid in children_of(os.getpid()):
        if pid in own:
            continue
        try:
            if stat_fields(pid)[0] == "Z":
                os.waitpid(pid, os.WNOHANG)
        except (OSError, ChildProcessError):
            pass


def ancestors_of(pid, top):
    """The pids from pid's parent up to top, top included."""
    chain = []
    while pid != top:
        pid = int(stat_fields(pid)[1])
        if pid <= 1:
            raise ValueError(f"{top} is not an ancestor")
        chain.append(pid)
    return chain
