"""WARC files for the tests, written record by record: pages in UTF-8 and GBK, records that hold
no page, and damage (a lying Content-Length, a gzip member cut short)."""

import gzip


def record(kind, uri, rid, content_type, block, length=None):
    if isinstance(block, str):
        block = block.encode()
    n = len(block) if length is None else length
    head = (
        f"WARC/1.1\r\nWARC-Type: {kind}\r\nWARC-Record-ID: {rid}\r\n"
        f"WARC-Target-URI: {uri}\r\nContent-Type: {content_type}\r\nContent-Length: {n}\r\n\r\n"
    )
    return head.encode() + block + b"\r\n\r\n"


def page(uri, rid, body, content_type="text/html; charset=utf-8"):
    if isinstance(body, str):
        body = body.encode()
    http = b"HTTP/1.1 200 OK\r\nContent-Type: " + content_type.encode() + b"\r\n\r\n" + body
    return record("response", uri, rid, "application/http; msgtype=response", http)


def pages(lines):
    """A page record per line, every fifth in GBK, every third in HTML markup with a script and
    the line cut in two blocks, every seventh a request record beside it."""
    out = []
    for i, line in enumerate(lines):
        uri, rid = f"http://a.example/{i}", f"<urn:uuid:{i}>"
        if i % 3 == 1:
            half = len(line) // 2
            line = f"<p>{line[:half]}</p><script>var s = '{line}';</script><div>{line[half:]}</div>"
        if i % 5 == 4:
            out.append(page(uri, rid, line.encode("gbk", "replace"), "text/html; charset=gbk"))
        else:
            out.append(page(uri, rid, line))
        if i % 7 == 0:
            request = "GET / HTTP/1.1\r\n\r\n"
            out.append(record("request", uri, rid + "r", "application/http", request))
    return out


def damaged_gzip(records):
    """One gzip member per record; the member of the middle record cut short, the last one too."""
    members = [gzip.compress(r) for r in records]
    mid = len(members) // 2
    members[mid] = members[mid][: len(members[mid]) // 2]
    members[-1] = members[-1][:-6]
    return b"".join(members)


def damaged_plain(records):
    """The records as they are, but the middle one's Content-Length is 3 bytes short."""
    out = list(records)
    mid = len(out) // 2
    head, rest = out[mid].split(b"Content-Length: ", 1)
    number, tail = rest.split(b"\r\n", 1)
    out[mid] = head + b"Content-Length: " + str(int(number) - 3).encode() + b"\r\n" + tail
    return b"".join(out)
