#!/usr/bin/env python3
"""Serves the page on 127.0.0.1 with the headers that make it cross-origin isolated
(the threaded build needs them: they allow shared memory for its workers).

    serve.py DIR [--port N] [--no-isolation] [--quiet]

--port 0 takes any free port; the address is printed once the server listens.
--no-isolation leaves the headers out, so the page runs its one-thread build.
"""
import argparse
import functools
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    isolated = True
    quiet = False
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".css": "text/css",
        ".html": "text/html",
    }

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        # A rebuilt program must not meet an old page (or the other way round).
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", help="the folder of the built page")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--no-isolation", action="store_true")
    parser.add_argument("--quiet", action="store_true")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.dir, "index.html")):
        sys.exit(f"serve.py: {options.dir} holds no built page (index.html); build it with scripts/web.sh")
    if not 0 <= options.port <= 65535:
        sys.exit(f"serve.py: {options.port} is not a port number")
    PageHandler.isolated = not options.no_isolation
    PageHandler.quiet = options.quiet
    handler = functools.partial(PageHandler, directory=options.dir)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    except OSError as error:
        sys.exit(f"serve.py: cannot listen on 127.0.0.1:{options.port}: {error.strerror}")
    port = server.server_address[1]
    print(f"Vantrel is served at http://127.0.0.1:{port}/" +
          ("" if PageHandler.isolated else " (not cross-origin isolated: one thread)"), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
