"""The maker's update folder for the update check tests: files of the folder named by
UPDATE_TEST_FILES, served under /letoltes/frissitesek/ (see httpsserver.py)."""
import os
import urllib.parse

from httpsserver import Response

PREFIX = "/letoltes/frissitesek/"


def handle(request):
    path = urllib.parse.unquote(request.path.split("?")[0])
    if not path.startswith(PREFIX):
        return Response(404, b"<html>nincs</html>")
    name = path[len(PREFIX):]
    full = os.path.join(os.environ["UPDATE_TEST_FILES"], name)
    if "/" in name or not os.path.isfile(full):
        return Response(404, b"<html>nincs</html>")
    with open(full, "rb") as f:
        return Response(200, f.read(), {"Content-Type": "application/octet-stream"})
