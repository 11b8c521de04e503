#!/usr/bin/env python3
"""A folder served over HTTP on 127.0.0.1, as a web server and the caches before it serve it,
for the package managers of the key's drill (tests/key_life_test.sh).

    repository_server.py FOLDER

Prints "port N" once it listens. Every answer is whole: the files change within a second of a
client's last look, finer than Last-Modified tells, so If-Modified-Since is not heeded.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        del self.headers["If-Modified-Since"]
        return super().send_head()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    served = functools.partial(Handler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), served)
    print("port", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
