"""Stand-in of the device's mail transport, run by the wifi_sendMail*.sh
stand-ins beside it (which exec it, so it keeps their process id, written to
<script>.pid for the abort stand-ins).

  custom  RECIPIENT FROM SUBJECT BODY ATTACHMENT HOST PORT ENVELOPE USER PASSWORD
          sends through the given SMTP server (STARTTLS when offered, AUTH when
          a user is given); silent on success, the reason on stderr otherwise.
  default RECIPIENT DEVICE_ID SUBJECT BODY ATTACHMENT TOKEN
          plays the maker's mail service as mailservice.conf beside it
          describes (relay with optional user and password, service sender,
          registered device ids or "*" for any, optional fixed service date)
          and prints its answer word.
"""

import atexit
import base64
import configparser
import datetime
import hashlib
import hmac
import mimetypes
import os
import re
import smtplib
import sys
from email.message import EmailMessage

HERE = os.path.dirname(os.path.abspath(sys.argv[0]))
TOKEN_KEY = bytes.fromhex("a91f3e07c6d2584b0e7d19c3f6a2b850")
ADDRESS = re.compile(r"^[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}$", re.IGNORECASE)


def build(sender, recipient, subject, body, attachment):
    message = EmailMessage()
    message["From"] = sender
    message["To"] = recipient
    message["Subject"] = subject
    message.set_content(body, charset="utf-8")
    kind = mimetypes.guess_type(attachment)[0] or "application/octet-stream"
    with open(attachment, "rb") as f:
        message.add_attachment(f.read(), maintype=kind.split("/")[0], subtype=kind.split("/")[1],
                               filename=os.path.basename(attachment))
    return message


def login(smtp, user, password):
    """AUTH PLAIN, else LOGIN, with the credentials as UTF-8: smtplib's own
    login sends them as ASCII and fails on any other character. A server
    offering neither gets smtplib's login."""
    offered = smtp.esmtp_features.get("auth", "").upper().split()

    def encoded(text):
        return base64.b64encode(text.encode("utf-8")).decode("ascii")

    if "PLAIN" in offered:
        code, answer = smtp.docmd("AUTH", "PLAIN " + encoded("\0%s\0%s" % (user, password)))
    elif "LOGIN" in offered:
        code, answer = smtp.docmd("AUTH", "LOGIN " + encoded(user))
        if code == 334:
            code, answer = smtp.docmd(encoded(password))
    else:
        smtp.login(user, password)
        return
    if code != 235:
        raise smtplib.SMTPAuthenticationError(code, answer)


def deliver(host, port, envelope, recipient, message, user="", password=""):
    with smtplib.SMTP(host, int(port), timeout=120) as smtp:
        smtp.ehlo()
        if smtp.has_extn("starttls"):
            smtp.starttls()
            smtp.ehlo()
        if user:
            login(smtp, user, password)
        smtp.send_message(message, from_addr=envelope, to_addrs=[recipient])


def custom(recipient, sender, subject, body, attachment, host, port, envelope, user, password):
    try:
        deliver(host, port, envelope, recipient, build(sender, recipient, subject, body, attachment), user, password)
    except Exception as error:  # every failure is the script's answer
        print("%s: %s" % (type(error).__name__, error), file=sys.stderr)
        return 1
    return 0


def token(device_id, day):
    message = ("VYXV|%s|%s" % (device_id, day.isoformat())).encode("latin-1")
    return hmac.new(TOKEN_KEY, message, hashlib.sha256).hexdigest()


def default(recipient, device_id, subject, body, attachment, given_token):
    config = configparser.ConfigParser()
    config.read(os.path.join(HERE, "mailservice.conf"))
    service = config["service"]
    devices = [d.strip() for d in service.get("devices", "").split(",") if d.strip()]
    if device_id not in devices and "*" not in devices:
        print("DEVICE_IS_NOT_REGISTERED")
        return 0
    fixed = service.get("date", "").strip()
    today = datetime.date.fromisoformat(fixed) if fixed else datetime.datetime.now(datetime.timezone.utc).date()
    days = [today + datetime.timedelta(days=d) for d in (-1, 0, 1)]
    if not any(hmac.compare_digest(token(device_id, day), given_token) for day in days):
        print("DEVICE_IS_NOT_AUTHORISED")
        return 0
    if not ADDRESS.match(recipient):
        print("EMAIL_IS_INVALID")
        return 0
    try:
        sender = service.get("sender", "service@vyx.invalid")
        deliver(service.get("relay_host", "127.0.0.1"), service.get("relay_port", "25"), sender, recipient,
                build(sender, recipient, subject, body, attachment), service.get("relay_user", ""),
                service.get("relay_password", ""))
    except Exception as error:
        print("relay: %s" % error, file=sys.stderr)
        print("SERVICE_UNAVAILABLE")
        return 0
    print("OK", end="")
    return 0


def main():
    kind, pid_file, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    atexit.register(lambda: os.path.exists(pid_file) and os.remove(pid_file))
    if kind == "custom" and len(args) == 10:
        return custom(*args)
    if kind == "default" and len(args) == 6:
        return default(*args)
    print("usage: %s custom|default PIDFILE ARGS (10 or 6)" % sys.argv[0], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
