"""A loopback relay between the client and freightd whose line can be cut and restored.

Cutting closes every relayed TCP connection and refuses new ones, and drops the echo datagrams,
as a pulled cable or a lost route would; restoring accepts again. The relay runs on its own thread
so the soak's steps and the cuts do not wait on each other.
"""
import asyncio
import threading


class LoopbackCutter:
    def __init__(self, tcp_target, udp_target):
        self._tcp_target = tcp_target
        self._udp_target = udp_target
        self._up = True
        self._writers = set()
        self._loop = asyncio.new_event_loop()
        self._ready = threading.Event()
        self.tcp_port = None
        self.udp_port = None
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        self._ready.wait(10)

    # --- the soak's side -----------------------------------------------------------------------
    def cut(self):
        self._loop.call_soon_threadsafe(self._cut)

    def restore(self):
        self._loop.call_soon_threadsafe(self._restore)

    @property
    def up(self):
        return self._up

    def connections(self):
        return len(self._writers) // 2

    # --- the relay's thread --------------------------------------------------------------------
    def _run(self):
        asyncio.set_event_loop(self._loop)
        self._loop.run_until_complete(self._start())
        self._ready.set()
        self._loop.run_forever()

    async def _start(self):
        server = await asyncio.start_server(self._accept, "127.0.0.1", 0)
        self.tcp_port = server.sockets[0].getsockname()[1]
        transport, _ = await self._loop.create_datagram_endpoint(
            lambda: _EchoRelay(self), local_addr=("127.0.0.1", 0))
        self.udp_port = transport.get_extra_info("sockname")[1]

    def _cut(self):
        self._up = False
        for writer in list(self._writers):
            writer.transport.abort()
        self._writers.clear()

    def _restore(self):
        self._up = True

    async def _accept(self, reader, writer):
        if not self._up:
            writer.transport.abort()
            return
        try:
            up_reader, up_writer = await asyncio.open_connection(*self._tcp_target)
        except OSError:
            writer.transport.abort()
            return
        self._writers.update((writer, up_writer))
        await asyncio.gather(self._pipe(reader, up_writer), self._pipe(up_reader, writer))

    async def _pipe(self, reader, writer):
        try:
            while True:
                data = await reader.read(65536)
                if not data:
                    break
                writer.write(data)
                await writer.drain()
        except (ConnectionError, OSError):
            pass  # the other direction's end or a cut: both close below
        finally:
            self._writers.discard(writer)
            writer.transport.abort()


class _EchoRelay(asyncio.DatagramProtocol):
    """Relays echo probes to freightd and its answers back, one upstream socket per prober."""

    def __init__(self, cutter):
        self._cutter = cutter
        self._upstreams = {}

    def connection_made(self, transport):
        self._transport = transport

    def datagram_received(self, data, addr):
        if not self._cutter.up:
            return
        upstream = self._upstreams.get(addr)
        if upstream is None:
            loop = asyncio.get_event_loop()
            relay = self

            class Answer(asyncio.DatagramProtocol):
                def datagram_received(self, answer, _):
                    if relay._cutter.up:
                        relay._transport.sendto(answer, addr)

            upstream = loop.create_datagram_endpoint(Answer, remote_addr=self._cutter._udp_target)
            task = asyncio.ensure_future(upstream)
            task.add_done_callback(lambda t: t.result()[0].sendto(data))
            self._upstreams[addr] = task
        elif upstream.done():
            upstream.result()[0].sendto(data)
        else:
            upstream.add_done_callback(lambda t: t.result()[0].sendto(data))
