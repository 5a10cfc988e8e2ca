#!/usr/bin/env python3
"""A TCP relay that delays every chunk by half the round trip in each
direction, so a client connected through it sees the server RTT_MS further
away (bytes keep their order; throughput is not limited).
    relay.py LISTEN_PORT TARGET_HOST TARGET_PORT RTT_MS [TURNS_FILE]
Prints "ready" once it listens; runs until killed. With TURNS_FILE, a line
with the number of round trips of each connection is appended to the file
when the connection ends: a round trip is a time the client sends again
after the server has answered, so what a client sends without waiting for
an answer (a pipeline) is one round trip however many statements it holds."""
import asyncio
import sys


async def pump(reader, writer, delay, on_data=None):
    queue = asyncio.Queue()

    async def send():
        loop = asyncio.get_running_loop()
        while True:
            due, data = await queue.get()
            if data is None:
                break
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(data)
            await writer.drain()
        writer.close()

    sender = asyncio.create_task(send())
    loop = asyncio.get_running_loop()
    try:
        while True:
            data = await reader.read(1 << 16)
            if data and on_data:
                on_data()
            queue.put_nowait((loop.time() + delay, data if data else None))
            if not data:
                break
    except ConnectionError:
        queue.put_nowait((loop.time(), None))
    await sender


async def main():
    listen, host, port, rtt = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    turns_file = sys.argv[5] if len(sys.argv) > 5 else None
    delay = rtt / 2000.0

    async def handle(client_r, client_w):
        try:
            server_r, server_w = await asyncio.open_connection(host, port)
        except OSError:
            client_w.close()
            return
        state = {"turns": 0, "answered": True}

        def client_sent():
            if state["answered"]:
                state["turns"] += 1
                state["answered"] = False

        def server_sent():
            state["answered"] = True

        await asyncio.gather(pump(client_r, server_w, delay, client_sent), pump(server_r, client_w, delay, server_sent),
                             return_exceptions=True)
        if turns_file:
            with open(turns_file, "a") as f:
                f.write("%d\n" % state["turns"])

    server = await asyncio.start_server(handle, "127.0.0.1", listen)
    print("ready", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
