#!/usr/bin/env python3
"""A loopback SMTP server for the mail tests.

Listens on a free port of 127.0.0.1, prints "READY <port>" once it accepts
connections, and stores every accepted message in the output folder as
NNN.eml (the bytes as received) and NNN.json (envelope, login and the
message as a standard MIME parser reads it). Runs until terminated.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse_message(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    parts = []
    defects = [repr(d) for d in msg.defects]
    for part in msg.walk():
        defects.extend(repr(d) for d in part.defects)
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        entry = {
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "transfer_encoding": part.get("Content-Transfer-Encoding", ""),
            "disposition": part.get_content_disposition(),
            "filename": part.get_filename(),
            "data_base64": base64.b64encode(payload).decode("ascii"),
        }
        if part.get_content_maintype() == "text" and entry["disposition"] != "attachment":
            # Lines as the reader sees them; the raw CRLF form is checked on the .eml file.
            entry["text"] = part.get_content().replace("\r\n", "\n")
        parts.append(entry)
    try:
        date_iso = msg["Date"].datetime.isoformat()
    except Exception:  # noqa: BLE001 - an unreadable date is reported as empty
        date_iso = ""
    return {
        "date_iso": date_iso,
        "subject": str(msg.get("Subject", "")),
        "from_display": msg["From"].addresses[0].display_name if msg["From"] else "",
        "from_address": msg["From"].addresses[0].addr_spec if msg["From"] else "",
        "to": [a.addr_spec for a in msg["To"].addresses] if msg["To"] else [],
        "date": str(msg.get("Date", "")),
        "message_id": str(msg.get("Message-ID", "")),
        "mime_version": str(msg.get("MIME-Version", "")),
        "content_type": msg.get_content_type(),
        "parts": parts,
        "defects": defects,
    }


class SavingHandler:
    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out_dir, "%03d" % self.count)
        raw = envelope.original_content or envelope.content
        login = None
        if session.authenticated and isinstance(session.auth_data, LoginPassword):
            login = session.auth_data.login.decode("utf-8", "replace")
        ssl_object = server.transport.get_extra_info("ssl_object") if server.transport else None
        record = {
            "tls_version": ssl_object.version() if ssl_object else None,
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "authenticated": bool(session.authenticated),
            "login": login,
            "tls": ssl_object is not None,
            "message": parse_message(raw),
        }
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        # The JSON file appears last and whole, so a reader never sees half of it.
        with open(base + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(base + ".tmp", base + ".json")
        return "250 OK"


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == user.encode()
              and auth_data.password == password.encode())
        # handled=False: aiosmtpd answers the refusal itself (535).
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return authenticate


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", choices=["plain", "starttls", "implicit"], default="plain")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user", default="")
    ap.add_argument("--password", default="")
    ap.add_argument("--auth-required", action="store_true")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    tls = None
    if args.mode != "plain":
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(args.cert, args.key)

    handler = SavingHandler(args.out)
    authenticator = make_authenticator(args.user, args.password) if args.user else None

    def factory():
        return SMTP(
            handler,
            hostname="localhost",
            tls_context=tls if args.mode == "starttls" else None,
            require_starttls=args.mode == "starttls",
            # Over implicit TLS the session has no STARTTLS layer to check, and the
            # plain mode offers AUTH unencrypted on purpose (loopback only).
            auth_require_tls=args.mode == "starttls",
            auth_required=args.auth_required,
            authenticator=authenticator,
            timeout=30,
        )

    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        factory, host="127.0.0.1", port=0, ssl=tls if args.mode == "implicit" else None)
    stop = loop.create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, lambda: stop.done() or stop.set_result(None))
    port = server.sockets[0].getsockname()[1]
    print("READY %d" % port, flush=True)
    await stop
    server.close()
    await server.wait_closed()


if __name__ == "__main__":
    asyncio.run(main())
