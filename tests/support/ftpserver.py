#!/usr/bin/python3
"""An FTP server on loopback for the tests and the demo: the booking page's upload lands in a folder.

    ftpserver.py --root DIR --user NAME --password WORD [--host 127.0.0.1] [--port 0]
                 [--readonly NAME:WORD] [--log FILE] [--until-stdin-closes]

It binds the port given (0: a free one), prints "PORT <n>" on the first line of its output and serves
until it is terminated (or, with --until-stdin-closes, until its standard input closes: a test that
dies takes its server with it).

Accounts: the user may read and write in the root folder; the read-only account (--readonly) may log
in and list but every STOR is refused with 550. A refused login answers at once (pyftpdlib waits 3 s
by default).

With --log every command a client sends is appended to FILE as one line "<session> <COMMAND> <argument>"
(the argument of PASS as "***"), every reply as "<session> < <code> <text>", and every file taken as
"<session> RECEIVED <name> <bytes>". Sessions are numbered from 1 in the order they connect.
"""

import argparse
import os
import signal
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--readonly")
    p.add_argument("--log")
    p.add_argument("--until-stdin-closes", action="store_true")
    return p.parse_args()


ARGS = parse_args()
SESSIONS = [0]
LOG_LOCK = threading.Lock()


def log_line(text):
    if not ARGS.log:
        return
    with LOG_LOCK:
        with open(ARGS.log, "a", encoding="utf-8") as f:
            f.write(text + "\n")


class Handler(FTPHandler):
    auth_failed_timeout = 0
    banner = "Kelvorat test FTP server"

    def on_connect(self):
        SESSIONS[0] += 1
        self.kv_session = SESSIONS[0]

    def pre_process_command(self, line, cmd, arg):
        shown = "***" if cmd == "PASS" else (arg or "")
        log_line(("%d %s %s" % (self.kv_session, cmd, shown)).rstrip())
        return super().pre_process_command(line, cmd, arg)

    def respond(self, resp, logfun=None):
        log_line("%d < %s" % (getattr(self, "kv_session", 0), resp.splitlines()[0] if resp else ""))
        if logfun is None:
            return super().respond(resp)
        return super().respond(resp, logfun)

    def on_file_received(self, file):
        log_line("%d RECEIVED %s %d" % (self.kv_session, os.path.basename(file), os.path.getsize(file)))


def main():
    os.makedirs(ARGS.root, exist_ok=True)
    authorizer = DummyAuthorizer()
    authorizer.add_user(ARGS.user, ARGS.password, ARGS.root, perm="elradfmw")
    if ARGS.readonly:
        name, _, word = ARGS.readonly.partition(":")
        authorizer.add_user(name, word, ARGS.root, perm="elr")
    Handler.authorizer = authorizer
    # No passive ports of its own range: the system gives a free one for each transfer.
    server = FTPServer((ARGS.host, ARGS.port), Handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)

    # Every file is written before its transfer is answered: the server may end at once.
    def watch_stdin():
        try:
            while sys.stdin.read(4096):
                pass
        except Exception:
            pass
        os._exit(0)

    if ARGS.until_stdin_closes:
        threading.Thread(target=watch_stdin, daemon=True).start()
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    signal.signal(signal.SIGINT, lambda *_: os._exit(0))
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
