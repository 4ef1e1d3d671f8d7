"""Answers of the test server for the transfer program tests (see httpsserver.py)."""
import time

from httpsserver import Response

ERROR_XML = (b'<?xml version="1.0" encoding="UTF-8"?>\r\n'
             b'<GeneralErrorResponse xmlns="http://schemas.nav.gov.hu/OSA/3.0/api">\r\n'
             b'  <result><funcCode>ERROR</funcCode><errorCode>INVALID_SECURITY_USER</errorCode>'
             b'<message>Helytelen azonos\xc3\xadt\xc3\xb3</message></result>\n'
             b'</GeneralErrorResponse>')

# UTF-8 text with every kind of line break and no final one: it must arrive unchanged.
BODY = (b'<?xml version="1.0" encoding="UTF-8"?>\r\n<v\xc3\xa1lasz>\xc5\x91\xc5\xb1\xc3\x96\n'
        b'sor\rk\xc3\xb6vetkez\xc5\x91\r\n\r\n<funcCode>OK</funcCode></v\xc3\xa1lasz>')


def handle(request):
    path = request.path.split("?")[0]
    if path == "/ok":
        return Response(200, BODY, {"Content-Type": "application/xml;charset=UTF-8"})
    if path == "/echo":
        return Response(200, request.body, {"Content-Type": "application/octet-stream"})
    if path == "/error400":
        return Response(400, ERROR_XML, {"Content-Type": "application/xml"})
    if path == "/error500":
        return Response(500, b"", reason="Internal Server Error")
    if path == "/notfound":
        return Response(404, b"<html>nincs</html>")
    if path == "/redirect":
        return Response(302, b"moved", {"Location": "/ok"})
    if path == "/empty":
        return Response(200, b"")
    if path == "/cut":
        # Announces more than it sends, then drops the connection.
        return Response(200, BODY[:20], declared_length=len(BODY) + 1000)
    if path == "/auth":
        value = request.headers.get("Authorization")
        if value is None:
            return Response(401, b"", {"WWW-Authenticate": "Basic realm=\"t\""})
        return Response(200, value.encode("latin-1"))
    if path == "/silent":
        # Accepts the request and never answers.
        time.sleep(3600)
        return None
    if path.startswith("/size/"):
        # That many bytes of "x", written piece by piece and never held whole.
        size = int(path[len("/size/"):])
        request.send_raw(b"HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n"
                         b"Content-Length: %d\r\nConnection: close\r\n\r\n" % size)
        piece = b"x" * (1 << 20)
        try:
            while size > 0:
                n = min(size, len(piece))
                request.send_raw(piece if n == len(piece) else piece[:n])
                size -= n
        except OSError:
            pass  # the client stopped reading
        request.close()
        return None
    if path == "/trickle":
        # A byte now and then: never idle long enough for the read time-out.
        return Response(200, b"x" * 10000, trickle=(1, 0.2))
    return Response(404, b"")
