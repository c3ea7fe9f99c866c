// tavrin for Node.js: Chinese word segmentation for search indexes.
//
//   const tavrin = require('tavrin');
//   tavrin.cut('中国人民银行发布公告');           // [ '中国人民银行', '发布公告' ]
//   tavrin.cutForSearch('中国人民银行发布公告');  // the pieces, each followed by the words inside it
//   tavrin.tokenize('中國人民銀行', { mode: 'query' });
//   // [ { text: '中国人民银行', kind: 'word', position: 0, colocated: false, start: 0, end: 6 } ]
//
// The shortcuts use one Segmenter per JavaScript thread over the default dictionary, loaded on
// first use. Token offsets are JavaScript string indexes (UTF-16 code units) into the text as given.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const native = require('../build/tavrin.node');

// The dictionary `npm install` built beside the addon.
const packageDic = path.join(__dirname, '..', 'build', 'dic');

// The folder Dictionary.default() loads: $TAVRIN_DIC when set (a folder named there that does not
// load is an error, not a reason to look elsewhere); else the dictionary built by `npm install`
// (build/dic in this package); else the library's own search (a dic folder beside the node
// executable, then the installed PREFIX/share/tavrin/dic), which throws naming every folder tried.
function defaultFolder() {
  if (process.env.TAVRIN_DIC) return process.env.TAVRIN_DIC;
  if (fs.existsSync(path.join(packageDic, 'm.dat'))) return packageDic;
  return native.libraryDefaultFolder();
}

let defaultDictionary = null;

// A loaded dictionary folder: m.dat, key.dat and the user's word list dic.txt. Read-only once
// loaded: share one between any number of Segmenters (and their batch threads).
class Dictionary extends native.Dictionary {
  // new Dictionary(folder) is Dictionary.load(folder). Throws an Error (code
  // ERR_TAVRIN_DICTIONARY) naming the folder when it is missing or damaged; what the load noticed
  // but did not refuse (e.g. no dic.txt) is in `warnings` and emitted as process warnings.
  constructor(folder) {
    if (folder === null) {
      super(null);
      return;
    }
    if (folder instanceof URL) folder = require('node:url').fileURLToPath(folder);
    if (typeof folder !== 'string') {
      throw new TypeError('Dictionary: the folder must be a string or a file: URL');
    }
    super(path.resolve(folder));
    for (const message of this.warnings) process.emitWarning(message, 'TavrinDictionaryWarning');
  }

  static load(folder) {
    return new Dictionary(folder);
  }

  // The default dictionary (see defaultFolder()), loaded once per thread and then shared.
  static default() {
    if (defaultDictionary === null) defaultDictionary = new Dictionary(defaultFolder());
    return defaultDictionary;
  }

  // A dictionary without words: segmenting with it gives the runs only.
  static empty() {
    return new Dictionary(null);
  }

  static defaultFolder() {
    return defaultFolder();
  }
}

// Segments documents with one dictionary (default: Dictionary.default()). Its own calls run on
// the calling thread; segmentMany() and tokenizeMany() run on threads of their own, each with its
// own segmenter, and return a Promise of the results in input order.
class Segmenter extends native.Segmenter {
  constructor(dictionary = Dictionary.default()) {
    super(dictionary);
  }
}

let defaultSegmenter = null;

function shared() {
  if (defaultSegmenter === null) defaultSegmenter = new Segmenter();
  return defaultSegmenter;
}

// The words of `text` for a query: the query-mode token texts (the pieces), in text order. The
// second argument of jieba's cut (hmm) is accepted and ignored.
function cut(text) {
  return shared().cut(text);
}

// The words of `text` for an index: the index-mode token texts (each piece, then the shorter
// dictionary words inside it), in text order.
function cutForSearch(text) {
  return shared().cutForSearch(text);
}

// The tokens of `text`: {text, kind, position, colocated, start, end}; options {mode: 'index'
// (default) or 'query', wholeRuns: false}.
function tokenize(text, options) {
  return shared().tokenize(text, options);
}

module.exports = {
  Dictionary,
  Segmenter,
  cut,
  cutForSearch,
  tokenize,
  normalise: native.normalise,
  version: native.version,
};
