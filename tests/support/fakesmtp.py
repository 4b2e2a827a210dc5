#!/usr/bin/python3
"""A mail server on loopback for the tests and the demo: it takes every message and writes it as a file.

    fakesmtp.py --outdir DIR [--host 127.0.0.1] [--cert CERT --key KEY] [--tls | --starttls]
                [--tls-max 1.1] [--user NAME --password WORD] [--refuse-auth] [--hide-auth]
                [--silent] [--silent-after-data] [--silent-at-quit] [--slow-greeting SECONDS]
                [--until-stdin-closes]

It binds a free port itself (aiosmtpd's controller will not take port 0), prints "PORT <n>" on the
first line of its output and serves until it is terminated (or, with --until-stdin-closes, until its
standard input closes: a test that dies takes its server with it).

Modes:
  --starttls      offers STARTTLS with the certificate; --tls speaks TLS from the connect instead.
  --tls-max 1.1   allows no TLS newer than 1.1 (and the old ciphers), as a server nobody updated.
  --user/--password  an AUTH LOGIN / PLAIN account, also usable without TLS; without them AUTH is not
                  offered (no AUTH line in the EHLO answer) and answered 504.
  --refuse-auth   answers every AUTH with 535.
  --hide-auth     takes AUTH for the account but does not name it in the EHLO answer.
  --silent        accepts connections and never says a word.
  --silent-after-data  takes the message (writes its file) and then never answers again, neither
                  the end of the message nor QUIT.
  --silent-at-quit  takes the message and answers it, but never answers QUIT.
  --slow-greeting  greets that many seconds after the connect.

Every message becomes DIR/<n>.json (written whole, then renamed): the envelope, the account and
mechanism the client authenticated with, whether the session ran over TLS and its version, the raw
message, and its subject, recipients and body as Python's mail parser reads them. Every accepted
connection adds a line to DIR/connections.log.
"""

import argparse
import asyncio
import email
import email.policy
import json
import os
import signal
import socket
import ssl
import sys
import threading
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--outdir", required=True)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--tls", action="store_true")
    p.add_argument("--starttls", action="store_true")
    p.add_argument("--tls-max")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--refuse-auth", action="store_true")
    p.add_argument("--hide-auth", action="store_true")
    p.add_argument("--silent", action="store_true")
    p.add_argument("--silent-after-data", action="store_true")
    p.add_argument("--silent-at-quit", action="store_true")
    p.add_argument("--slow-greeting", type=float, default=0)
    p.add_argument("--until-stdin-closes", action="store_true")
    return p.parse_args()


ARGS = parse_args()
warnings.filterwarnings("ignore", category=DeprecationWarning)
os.makedirs(ARGS.outdir, exist_ok=True)
COUNTER = [0]


def write_json(name, data):
    path = os.path.join(ARGS.outdir, name)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
    os.replace(tmp, path)


def note_connection(peer):
    with open(os.path.join(ARGS.outdir, "connections.log"), "a", encoding="utf-8") as f:
        f.write("%s\n" % (peer,))


def tls_context():
    if not ARGS.cert:
        return None
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(ARGS.cert, ARGS.key)
    if ARGS.tls_max == "1.1":
        ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
        ctx.minimum_version = ssl.TLSVersion.TLSv1
        ctx.maximum_version = ssl.TLSVersion.TLSv1_1
    return ctx


def tls_version(server, session):
    obj = None
    if server.transport is not None:
        obj = server.transport.get_extra_info("ssl_object")
    if obj is None and server._original_transport is not None and server._tls_protocol is not None:
        obj = server._tls_protocol._extra.get("ssl_object")
    return obj.version() if obj is not None else ""


class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if ARGS.hide_auth or (ARGS.user is None and not ARGS.refuse_auth):
            responses = [r for r in responses if not r.startswith("250-AUTH")]
        return responses

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        if isinstance(raw, str):
            raw = raw.encode("utf-8", "surrogateescape")
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain",))
        auth = getattr(session, "kv_auth", None) or {}
        COUNTER[0] += 1
        write_json(
            "%04d.json" % COUNTER[0],
            {
                "mail_from": envelope.mail_from,
                "rcpt_tos": list(envelope.rcpt_tos),
                "auth_mechanism": auth.get("mechanism", ""),
                "auth_login": auth.get("login", ""),
                "auth_password": auth.get("password", ""),
                "tls": bool(tls_version(server, session)),
                "tls_version": tls_version(server, session),
                "raw": raw.decode("utf-8", "replace"),
                "header_names": [k for k in msg.keys()],
                "from": str(msg.get("From", "")),
                "to": str(msg.get("To", "")),
                "subject": str(msg.get("Subject", "")),
                "content_type": msg.get_content_type(),
                "charset": str(msg.get_content_charset() or ""),
                "body": body.get_content() if body is not None else "",
            },
        )
        if ARGS.silent_after_data:
            await asyncio.sleep(3600)
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        if ARGS.silent_at_quit:
            await asyncio.sleep(3600)
        return "221 Bye"


def authenticator(server, session, envelope, mechanism, auth_data):
    if ARGS.refuse_auth or not isinstance(auth_data, LoginPassword):
        # handled=False: aiosmtpd answers 535 itself.
        return AuthResult(success=False, handled=False)
    login = auth_data.login.decode("utf-8", "replace")
    password = auth_data.password.decode("utf-8", "replace")
    if login == ARGS.user and password == ARGS.password:
        session.kv_auth = {"mechanism": mechanism, "login": login, "password": password}
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


class Server(SMTP):
    def connection_made(self, transport):
        if self._original_transport is None and getattr(self, "_kv_noted", None) is None:
            self._kv_noted = True
            note_connection(transport.get_extra_info("peername"))
        super().connection_made(transport)

    async def _handle_client(self):
        if ARGS.slow_greeting > 0:
            await asyncio.sleep(ARGS.slow_greeting)
        await super()._handle_client()


class Silent(asyncio.Protocol):
    def connection_made(self, transport):
        note_connection(transport.get_extra_info("peername"))
        self.transport = transport


def main():
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind((ARGS.host, 0))
    sock.listen(16)
    port = sock.getsockname()[1]

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    ctx = tls_context()
    if ARGS.silent:
        factory = Silent
    else:
        kwargs = {
            "hostname": "kelvorat-test",
            "auth_require_tls": False,
            "decode_data": False,
            "ident": "Kelvorat test mail server",
        }
        if ARGS.user is not None or ARGS.refuse_auth:
            kwargs["authenticator"] = authenticator
            kwargs["auth_exclude_mechanism"] = []
        else:
            # No account: AUTH is not offered at all.
            kwargs["auth_exclude_mechanism"] = ["LOGIN", "PLAIN"]
        if ctx is not None and ARGS.starttls:
            kwargs["tls_context"] = ctx

        def factory():
            return Server(Handler(), loop=loop, **kwargs)

    server = loop.run_until_complete(
        loop.create_server(factory, sock=sock, ssl=ctx if ARGS.tls else None)
    )
    print("PORT %d" % port, flush=True)

    def watch_stdin():
        try:
            while sys.stdin.read(4096):
                pass
        except Exception:
            pass
        loop.call_soon_threadsafe(loop.stop)

    if ARGS.until_stdin_closes:
        threading.Thread(target=watch_stdin, daemon=True).start()
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.add_signal_handler(signal.SIGINT, loop.stop)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
