"""A time-stamping authority for tests, on 127.0.0.1: RFC 3161 requests posted over HTTP are
answered by `openssl ts -reply`, signed with the certificate and key given. Its configuration
and serial number go in FOLDER, the caller's, which it makes (killed, it could not remove a
folder of its own). Prints the port it listens on, then serves until it is killed.

    tsa.py CERTIFICATE KEY FOLDER
"""
import http.server
import os
import subprocess
import sys

certificate, key, folder = sys.argv[1:]
os.makedirs(folder)
config = os.path.join(folder, "tsa.cnf")
with open(config, "w", encoding="utf-8") as out:
    out.write(f"""[tsa]
default_tsa = tsa_config
[tsa_config]
serial = {folder}/serial
signer_cert = {certificate}
signer_key = {key}
signer_digest = sha256
default_policy = 1.3.6.1.4.1.4146.2.3
digests = sha256, sha384, sha512
ess_cert_id_alg = sha256
""")
with open(os.path.join(folder, "serial"), "w", encoding="utf-8") as out:
    out.write("01\n")


class Authority(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        reply = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile",
                                "/dev/stdin", "-out", "/dev/stdout"], input=query,
                               capture_output=True, check=True).stdout
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Authority)
print(server.server_port, flush=True)
server.serve_forever()
