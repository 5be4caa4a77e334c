#!/usr/bin/env python3
"""Simulated till devices for the demo, run behind a pty by socat (the device's
end of the line is this program's standard input and output).

  simulate.py display   shows each amount the host sends, on standard error
  simulate.py scale     answers every request with the next weight, e.g. "  0.512kg" CR LF
"""
import os
import sys

CLEAR, ESC, CR = 0x0C, 0x1B, 0x0D
LAMPS = {ord("1"): "单价", ord("2"): "总计", ord("3"): "收款", ord("4"): "找零"}


def display():
    pending = b""
    while True:
        chunk = os.read(0, 4096)
        if not chunk:
            return
        pending += chunk
        # One amount: 0C ESC 's' lamp ESC 'Q' 'A' text CR; a lone 0C blanks the display.
        while pending:
            if pending[0] == CLEAR and (len(pending) == 1 or pending[1] != ESC):
                if len(pending) == 1:
                    break
                log("显示屏: (空白)")
                pending = pending[1:]
                continue
            end = pending.find(bytes([CR]))
            if end < 0:
                break
            frame, pending = pending[: end + 1], pending[end + 1 :]
            if len(frame) >= 8 and frame[1] == ESC and frame[2] == ord("s") and frame[4:7] == b"\x1bQA":
                log("显示屏: %s %s" % (LAMPS.get(frame[3], "?"), frame[7:-1].decode("ascii", "replace")))
            else:
                log("显示屏: 无法识别 %s" % frame.hex(" "))


def scale():
    weights = ["  0.512kg", "  1.250kg", "  0.086kg", "  2.304kg"]
    turn = 0
    while True:
        request = os.read(0, 4096)
        if not request:
            return
        answer = weights[turn % len(weights)] + "\r\n"
        turn += 1
        os.write(1, answer.encode("ascii"))
        log("电子秤: 请求 %r, 回答 %r" % (request, answer))


def log(text):
    sys.stderr.write(text + "\n")
    sys.stderr.flush()


if __name__ == "__main__":
    {"display": display, "scale": scale}[sys.argv[1]]()
