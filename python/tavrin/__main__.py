"""`python -m tavrin`: jieba's command line (`python -m jieba`) over tavrin: cuts each line of a
file or of standard input and prints its words joined by a delimiter."""

import argparse
import sys

import tavrin


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog=f"{sys.executable} -m tavrin",
        usage="%(prog)s [options] filename",
        description="Cuts each line of a file into words, as jieba's command line does.",
        epilog="If no filename specified, use STDIN instead.",
    )
    parser.add_argument("-d", "--delimiter", metavar="DELIM", default=" / ", nargs="?",
                        const=" ",
                        help="use DELIM instead of ' / ' for word delimiter; or a space if it "
                        "is used without DELIM")
    parser.add_argument("-p", "--pos", metavar="DELIM", nargs="?", const="_",
                        help="enable POS tagging; if DELIM is specified, use DELIM instead of '_' "
                        "for POS delimiter")
    parser.add_argument("-D", "--dict", help="use DICT as dictionary (a tavrin dictionary folder "
                        "or a word list in jieba's dict.txt format)")
    parser.add_argument("-u", "--user-dict",
                        help="use USER_DICT together with the default dictionary or DICT (if "
                        "specified)")
    parser.add_argument("-a", "--cut-all", action="store_true", dest="cutall", default=False,
                        help="full pattern cutting (ignored with POS tagging)")
    parser.add_argument("-n", "--no-hmm", dest="hmm", action="store_false", default=True,
                        help="don't use the Hidden Markov Model")
    parser.add_argument("-q", "--quiet", action="store_true", default=False,
                        help="don't print loading messages to stderr")
    parser.add_argument("-V", "--version", action="version",
                        version="tavrin " + tavrin.__version__)
    parser.add_argument("filename", nargs="?", help="input file")
    args = parser.parse_args(argv)

    if args.quiet:
        tavrin.setLogLevel(60)
    if args.pos:
        try:
            import tavrin.posseg as posseg
        except ImportError:
            parser.error("-p needs tavrin.posseg, which this installation lacks")
        posdelim = args.pos

        def cutfunc(sentence, _, HMM=True):
            for w, f in posseg.cut(sentence, HMM):
                yield w + posdelim + f
    else:
        cutfunc = tavrin.cut
    delim = args.delimiter
    try:
        if args.dict:
            tavrin.initialize(args.dict)
        else:
            tavrin.initialize()
        if args.user_dict:
            tavrin.load_userdict(args.user_dict)
        fp = open(args.filename, "r", encoding="utf-8") if args.filename else sys.stdin
    except (tavrin.Error, OSError, ValueError) as e:
        print(f"{parser.prog}: {e}", file=sys.stderr)
        return 1
    with fp:
        for ln in fp:
            print(delim.join(cutfunc(ln.rstrip("\r\n"), args.cutall, args.hmm)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
