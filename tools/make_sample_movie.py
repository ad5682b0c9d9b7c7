#!/usr/bin/env python3
"""Makes the sample movie that ships in assets/ from its description in
tools/sample_movie/ (film.py: the movie; loading.py: the loading screen; artwork.py
and sound.py: its pictures and sounds). Standard library only, plus oggenc from
vorbis-tools. The output is the same from run to run.

  make_sample_movie.py [OUT_DIR]    (default: the repository's assets/)
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sample_movie import build  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    default = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets")
    parser.add_argument("out", nargs="?", default=default, metavar="OUT_DIR")
    args = parser.parse_args(argv)
    build.build(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
