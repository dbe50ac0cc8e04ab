"""An independent DNS-SD peer at the far end of the link.

peer.py watch TYPE          prints a line whenever a service of that type appears, changes or goes
peer.py publish TYPE NAME   each line of input becomes the TXT value "state"; the end of input withdraws the service
"""
import select
import signal
import sys

from zeroconf import IPVersion, ServiceBrowser, ServiceInfo, ServiceStateChange, Zeroconf

ADDRESSES = ["192.0.2.2", "2001:db8::2"]


def watch(link, kind):
    last = {}

    def changed(zeroconf, service_type, name, state_change):
        if state_change is ServiceStateChange.Removed:
            line = "gone"
        else:
            info = zeroconf.get_service_info(service_type, name, timeout=30000)
            line = f"{info.port} {info.properties.get(b'key', b'').hex()}"
        if last.get(name) != line:
            last[name] = line
            print(name, line, flush=True)
        if line == "gone":
            signal.alarm(1)

    signal.alarm(100)
    ServiceBrowser(link, kind, handlers=[changed])
    signal.pause()


def publish(link, kind, name):
    announce = link.register_service
    commands = sys.stdin.buffer.raw
    while line := commands.readline():
        service = ServiceInfo(kind, f"{name}.{kind}", port=4321, server="peer.local.", parsed_addresses=ADDRESSES,
                              properties={"state": line.strip(), "raw": b"a\0\xff"})
        announce(service)
        announce = link.update_service
        # An announcement displaces only records that are more than a second old, so it is repeated.
        while not select.select([commands], [], [], 1.1)[0]:
            announce(service)
    link.close()


if __name__ == "__main__":
    command, *arguments = sys.argv[1:]
    far_end = Zeroconf(ip_version=IPVersion.V4Only, interfaces=ADDRESSES[:1])
    {"watch": watch, "publish": publish}[command](far_end, *arguments)
