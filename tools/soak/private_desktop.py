"""The processes of a soak run: a private X server with a window manager and accessibility bus, a
freightd with live traffic, and the client pointed at it through a line that can be cut.

Everything lives in one work folder and ends with the run.
"""
import os
import re
import signal
import subprocess
import time


class Processes:
    def __init__(self, work):
        self.work = work
        self._started = []

    def start(self, name, argv, env=None, stdin=None, pass_fds=()):
        log = open(os.path.join(self.work, name + ".log"), "wb")
        process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, env=env, stdin=stdin,
                                   pass_fds=pass_fds)
        self._started.append(process)
        return process

    def stop(self, process, sig=signal.SIGTERM):
        if process.poll() is None:
            process.send_signal(sig)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def stop_all(self):
        for process in reversed(self._started):
            self.stop(process)


def start_display(processes):
    """Xvfb on the first free display, openbox and the accessibility bus on it."""
    read_end, write_end = os.pipe()
    processes.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as displayfd:
        display = displayfd.readline().strip()
    if not display:
        raise RuntimeError("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + display
    processes.start("openbox", ["openbox"])
    processes.start("atspi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])


def start_freightd(processes, build, rate, more_options=()):
    data = os.path.join(processes.work, "service")
    process = processes.start("freightd", [
        os.path.join(build, "server", "freightd"), "--data", data, "--listen", "127.0.0.1", "--port", "0",
        "--echo-port", "0", "--http-port", "0", "--seed", "1", "--simulate", str(rate), *more_options])
    log = os.path.join(processes.work, "freightd.log")
    end = time.monotonic() + 30
    while time.monotonic() < end:
        with open(log, errors="replace") as f:
            match = re.search(r"^listening (.*)$", f.read(), re.M)
        if match:
            ports = dict(part.split("=", 1) for part in match.group(1).split())
            return process, data, {k: int(v) for k, v in ports.items() if v.isdigit()}
        if process.poll() is not None:
            break
        time.sleep(0.1)
    raise RuntimeError("freightd did not start; see " + log)


def client_data(processes):
    """The client's data folder (its settings store, downloads) under the work folder."""
    return os.path.join(processes.work, "client", "data", "VOVuzozo")


def start_client(processes, build, source, tcp_port, udp_port, http_port, more_settings="", name="client",
                 accessible=True):
    """The client on the display; more_settings are further sections of its deployment file;
    accessible: with the accessibility bridge on (the soak drives the client through it)."""
    ini = os.path.join(processes.work, "deployment.ini")
    with open(ini, "w") as f:
        f.write("[service]\nservers=127.0.0.1\nport=%d\necho_port=%d\n[web]\nhost=127.0.0.1\nport=%d\n"
                % (tcp_port, udp_port, http_port) + more_settings)
    home = os.path.join(processes.work, "client")
    env = dict(os.environ)
    env.update({
        "HOME": os.path.join(home, "home"), "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"), "VOVUZOZO_DEPLOYMENT": ini,
        "VOVUZOZO_SKIN_DIR": os.path.join(source, "skin"), "QT_QPA_PLATFORM": "xcb",
        "QTWEBENGINE_DISABLE_SANDBOX": "1"})
    if accessible:
        env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"})
    env.pop("VOVUZOZO_NONINTERACTIVE", None)
    for folder in ("home/Desktop", "data", "config"):
        os.makedirs(os.path.join(home, folder), exist_ok=True)
    return processes.start(name, [os.path.join(build, "src", "app", "vovuzozo")], env=env)


def resources_of(pid):
    """Resident memory (kB), threads and open descriptors of a live process."""
    status = open("/proc/%d/status" % pid).read()
    rss = int(re.search(r"^VmRSS:\s+(\d+)", status, re.M).group(1))
    threads = int(re.search(r"^Threads:\s+(\d+)", status, re.M).group(1))
    files = len(os.listdir("/proc/%d/fd" % pid))
    return rss, threads, files
