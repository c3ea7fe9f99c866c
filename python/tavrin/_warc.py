"""The pages of a WARC file, read as `tavrin ... --warc` reads them."""

import dataclasses
import os
import warnings

from ._tavrin import WarcReader


@dataclasses.dataclass
class WarcRecord:
    offset: int  # in the file; in a gzip file, of the record's gzip member
    uri: str  # WARC-Target-URI
    record_id: str  # WARC-Record-ID, "<urn:uuid:...>"
    content_type: str  # the payload's, from the HTTP header (or the record's for a resource)
    encoding: str  # what the payload is read in: "utf-8" or "gbk", from the charset
    payload: bytes  # the page: the HTTP body, de-chunked and inflated; token offsets count it

    @property
    def text(self):
        """The payload as a str, bytes not valid in its encoding as U+FFFD."""
        return self.payload.decode(self.encoding, "replace")


class WarcDamageWarning(UserWarning):
    """A damaged record was skipped; the message gives its file and offset."""


def warc_records(path):
    """Yields a WarcRecord for every record of the WARC file (plain or gzip) that holds a page:
    response records with a 2xx HTTP status and resource records, of a text Content-Type. A
    damaged record gives a WarcDamageWarning naming its offset and is skipped. Raises ValueError
    when the file cannot be opened."""
    name = os.fspath(path)
    reader = WarcReader(name)
    seen = 0
    for record in reader:
        seen = _warn(name, reader.problems, seen)
        yield WarcRecord(*record)
    _warn(name, reader.problems, seen)


def _warn(name, problems, seen):
    for offset, why in problems[seen:]:
        warnings.warn(f"{name}: offset {offset}: {why}", WarcDamageWarning, stacklevel=3)
    return len(problems)
