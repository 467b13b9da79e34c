"""What the loopback stand-ins for the maker's site and the connectivity probe answer, shared by
the signals test, the bad-input run and the gate's memory bench."""


def redirect_probe(handler, location="http://127.0.0.1/elsewhere"):
    """The probe's answer when the network is up: a redirect with no body."""
    handler.send_response(302)
    handler.send_header("Location", location)
    handler.send_header("Content-Length", "0")
    handler.end_headers()


def send_png(handler, body):
    """A PNG banner, whole."""
    handler.send_response(200)
    handler.send_header("Content-Type", "image/png")
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body)
