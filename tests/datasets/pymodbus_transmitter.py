#!/usr/bin/python3
"""An independent Modbus RTU transmitter for the dataset tests: pymodbus's
RTU framer, request decoding and register store serve registers 4096-4339
at one slave address on a pseudo-terminal.

  pymodbus_transmitter.py SLAVE WORDS_FILE
WORDS_FILE holds the 244 register values, one per line. Prints the
terminal's path, then takes lines on standard input:
  set REG VALUE   sets a register
  get REG         prints its value
and ends when standard input closes.
"""
import os
import select
import sys
import termios
import threading
import tty

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.factory import ServerDecoder
from pymodbus.framer.rtu_framer import ModbusRtuFramer

FIRST = 4096


def main():
    slave = int(sys.argv[1])
    with open(sys.argv[2]) as f:
        words = [int(line) for line in f if line.strip()]
    block = ModbusSequentialDataBlock(FIRST, words)
    store = ModbusSlaveContext(hr=block, zero_mode=True)
    context = ModbusServerContext(slaves={slave: store}, single=False)
    lock = threading.Lock()

    master, terminal = os.openpty()
    tty.setraw(terminal)
    attributes = termios.tcgetattr(terminal)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(terminal, termios.TCSANOW, attributes)
    path = os.ttyname(terminal)
    framer = ModbusRtuFramer(ServerDecoder())
    stopping = threading.Event()

    def answer(request):
        with lock:
            response = request.execute(context[request.unit_id])
        response.unit_id = request.unit_id
        response.transaction_id = request.transaction_id
        os.write(master, framer.buildPacket(response))

    def serve():
        while not stopping.is_set():
            ready, _, _ = select.select([master], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(master, 512)
            except OSError:
                continue  # the tool closed its side for a moment
            framer.processIncomingPacket(data, answer, unit=[slave], single=False)

    worker = threading.Thread(target=serve, daemon=True)
    worker.start()
    print(path, flush=True)
    for line in sys.stdin:
        parts = line.split()
        if len(parts) == 3 and parts[0] == "set":
            with lock:
                store.setValues(3, int(parts[1]), [int(parts[2])])
            print("ok", flush=True)
        elif len(parts) == 2 and parts[0] == "get":
            with lock:
                print(store.getValues(3, int(parts[1]), 1)[0], flush=True)
    stopping.set()
    worker.join()
    os.close(master)
    os.close(terminal)


if __name__ == "__main__":
    main()
