#!/usr/bin/python3
"""Reads a page as a browser would and prints what it shows, for the tests of the exported pages.

    htmltable.py FILE [--encoding cp1250]

The page is read with Python's html.parser (character references resolved). Printed as one JSON
object: "lead", the text before the first table (outside head and style); "rows", the table's rows,
each a list of its cells as [class, text] (text with its blanks and non-breaking spaces trimmed);
"headings", the texts of h1 and h2 in order; "tail", the text after the table.
"""

import argparse
import json
from html.parser import HTMLParser


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lead = []
        self.tail = []
        self.rows = []
        self.headings = []
        self.skip = 0
        self.in_table = False
        self.table_done = False
        self.cell = None
        self.heading = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in ("head", "style"):
            self.skip += 1
        elif tag == "table":
            self.in_table = True
        elif tag == "tr" and self.in_table:
            self.rows.append([])
        elif tag == "td" and self.in_table:
            self.cell = [attrs.get("class", ""), ""]
        elif tag in ("h1", "h2"):
            self.heading = ""

    def handle_endtag(self, tag):
        if tag in ("head", "style"):
            self.skip = max(0, self.skip - 1)
        elif tag == "table":
            self.in_table = False
            self.table_done = True
        elif tag == "td" and self.cell is not None:
            if not self.rows:
                self.rows.append([])
            self.rows[-1].append([self.cell[0], self.cell[1].strip()])
            self.cell = None
        elif tag in ("h1", "h2") and self.heading is not None:
            self.headings.append(self.heading.strip())
            self.heading = None

    def handle_data(self, data):
        if self.skip:
            return
        if self.cell is not None:
            self.cell[1] += data
        elif self.heading is not None:
            self.heading += data
        elif not self.in_table:
            (self.tail if self.table_done else self.lead).append(data)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("file")
    p.add_argument("--encoding", default="utf-8-sig")
    args = p.parse_args()
    with open(args.file, "rb") as f:
        text = f.read().decode(args.encoding)
    page = Page()
    page.feed(text)
    page.close()
    print(json.dumps({"lead": "".join(page.lead).strip(), "rows": page.rows,
                      "headings": page.headings, "tail": "".join(page.tail).strip()},
                     ensure_ascii=False))


if __name__ == "__main__":
    main()
