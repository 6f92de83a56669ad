"""A hostile web host on loopback for the client memory bench: it answers the client's web
queries with what a broken or malicious host could send, and prints what it sent.

  --popup giant       one popup advert of 2,000,000,000 by 2,000,000,000 pixels
  --popup many        3,000 popup adverts in one answer
  --update endless-answer     /Update.aspx answers a body without end
  --update announced-length   an update is announced; its download says 8 MB and streams on
  --update endless-download   an update is announced; its download streams without end or length
  --advert-page window-open   every advert page (/webad.aspx) calls window.open in a loop
  --advert-page plain         the advert pages are a line of text (what the engine costs alone)

Prints "listening PORT" once ready, then one line per answer: "sent PATH BYTES".
"""
import argparse
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CHUNK = b"\x7fELF" + b"\0" * (64 * 1024 - 4)
# A bound of our own on what an endless answer sends: a client without limits would still end.
ENDLESS_LIMIT = 4 << 30
ANNOUNCED_LENGTH = 8 << 20
UPDATE_PATH = "/release/vovuzozo-99"
PLAIN_PAGE = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>广告</body></html>"
WINDOW_OPEN_LOOP = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>广告"
                    "<script>setInterval(function () { for (var i = 0; i < 50; i++) "
                    "window.open('about:blank', '_blank'); }, 100);</script></body></html>")
printed = threading.Lock()


def say(text):
    with printed:
        print(text, flush=True)


def popup_answer(kind):
    if kind == "giant":
        adverts = [{"title": "巨幅广告", "Content": "二十亿像素见方", "Width": 2000000000, "Height": 2000000000,
                    "Delay": 5, "AutoClose": False}]
    else:
        adverts = [{"title": "广告%d" % i, "Content": "内容%d" % i} for i in range(3000)]
    return json.dumps(adverts, ensure_ascii=False).encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"  # a body without a length ends when the connection does
    options = None

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        update = self.options.update
        if path == "/loginpopupad.aspx":
            self.whole(popup_answer(self.options.popup), "application/json")
        elif path == "/Update.aspx" and update == "endless-answer":
            self.endless(path, None)
        elif path == "/Update.aspx":
            host = "http://127.0.0.1:%d" % self.server.server_port
            self.whole(json.dumps({"VerCode": 99, "url": host + UPDATE_PATH, "isimm": 0, "VerName": "9.9"}).encode(),
                       "application/json")
        elif path.startswith(UPDATE_PATH):
            self.endless(path, ANNOUNCED_LENGTH if update == "announced-length" else None)
        elif path == "/webad.aspx":
            page = WINDOW_OPEN_LOOP if self.options.advert_page == "window-open" else PLAIN_PAGE
            self.whole(page.encode(), "text/html; charset=utf-8")
        else:
            self.send_error(404)
            say("sent %s 404" % path)

    def whole(self, body, content_type):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        say("sent %s %d" % (self.path.split("?", 1)[0], len(body)))

    def endless(self, path, announced):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if announced is not None:
            self.send_header("Content-Length", str(announced))
        self.end_headers()
        sent = 0
        try:
            while sent < ENDLESS_LIMIT:
                self.wfile.write(CHUNK)
                sent += len(CHUNK)
        except OSError:
            pass  # the client hung up: what this host is for
        say("sent %s %d" % (path, sent))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--popup", choices=("giant", "many"), required=True)
    parser.add_argument("--update", choices=("endless-answer", "announced-length", "endless-download"), required=True)
    parser.add_argument("--advert-page", choices=("window-open", "plain"), default="window-open")
    Handler.options = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    say("listening %d" % server.server_port)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
