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
    html: bool  # the Content-Type is HTML: the text is the page's text, tags and scripts left out
    encoding: str  # what the payload was read in, as ICU names it ("UTF-8", "GBK", "Big5", ...)
    encoding_source: str  # how it was chosen: "bom", "http-header", "meta", "detected", ...
    payload: bytes  # the page: the HTTP body, de-chunked and inflated; token offsets count it
    text: str  # the payload read as a page: decoded and, for HTML, its text extracted
    title: str  # HTML: the page's <title>; else ""
    description: str  # HTML: its meta description; else ""

    def tokens(self, segmenter, **options):
        """The record's tokens as `tavrin tokenize --warc` gives them, offsets into the payload:
        segmenter.tokenize(payload) in the encoding chosen, as HTML when it is HTML."""
        return segmenter.tokenize(
            self.payload, encoding=self.encoding, html=self.html, **options
        )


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
