// tavrin for Node.js: Chinese word segmentation for search indexes.
//
//   const tavrin = require('tavrin');
//   tavrin.cut('我来到北京清华大学');             // [ '我', '来到', '北京', '清华大学' ], as jieba
//   tavrin.cutForSearch('中国人民银行发布公告');  // each word after the shorter ones inside it
//   tavrin.tokenize('中國人民銀行', { mode: 'query' });
//   // [ { text: '中国人民银行', kind: 'word', position: 0, colocated: false, start: 0, end: 6 } ]
//
// cut, cutAll, cutForSearch, insertWord and load are jieba's calls as nodejieba and @node-rs/jieba
// name them (the class Jieba is @node-rs/jieba's): every character of the text comes back as
// written. The shortcuts use one Segmenter per JavaScript thread over the default dictionary,
// loaded on first use. Token offsets are JavaScript string indexes (UTF-16 code units) into the
// text as given.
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

// The paths of word lists given as strings or file: URLs, resolved against the working directory.
function listPaths(lists, what) {
  if (!Array.isArray(lists)) throw new TypeError(`Dictionary: ${what} must be an array of paths`);
  return lists.map((list) => {
    if (list instanceof URL) list = require('node:url').fileURLToPath(list);
    if (typeof list !== 'string') throw new TypeError(`Dictionary: ${what} must hold paths (strings)`);
    return path.resolve(list);
  });
}

// Made from another dictionary, with a change: the first argument of the constructor for
// withWordList, withWords and withoutWords (a Symbol, so no folder is taken for it).
const derived = Symbol('derived');

// A loaded dictionary folder: m.dat, key.dat and the user's word list dic.txt, and the word lists
// added to it. Read-only once made: share one between any number of Segmenters (and their batch
// threads); adding or removing words gives a new Dictionary, leaving this one as it is.
class Dictionary extends native.Dictionary {
  // new Dictionary(folder, options) is Dictionary.load(folder, options): options {userDicts: an
  // array of word-list paths (`word [frequency] [tag]` a line, UTF-8 or GBK), added in order, as
  // the command line's --user-dict}. Throws an Error (code ERR_TAVRIN_DICTIONARY) naming the
  // folder, or the list and its line, when one is missing or damaged; what the load noticed but did
  // not refuse (e.g. no dic.txt) is in `warnings` and emitted as process warnings.
  constructor(folder, options) {
    if (folder === derived) {
      super(options.from, options.change, options.items);
      return;
    }
    if (folder === null) {
      super(null);
      return;
    }
    if (folder instanceof URL) folder = require('node:url').fileURLToPath(folder);
    if (typeof folder !== 'string') {
      throw new TypeError('Dictionary: the folder must be a string or a file: URL');
    }
    if (options !== undefined && (options === null || typeof options !== 'object')) {
      throw new TypeError('Dictionary: options must be an object');
    }
    const lists = options === undefined || options.userDicts === undefined
      ? undefined : listPaths(options.userDicts, 'userDicts');
    super(path.resolve(folder), lists);
    for (const message of this.warnings) process.emitWarning(message, 'TavrinDictionaryWarning');
  }

  static load(folder, options) {
    return new Dictionary(folder, options);
  }

  // A new dictionary with the words of the word list `file` (a path or file: URL) added. Throws,
  // adding nothing, naming the file and line when a line is not `word [frequency] [tag]`.
  withWordList(file) {
    return new Dictionary(derived, { from: this, change: 'lists', items: listPaths([file], 'file') });
  }

  // A new dictionary with the words added: strings, or {word, frequency, tag} (a frequency given
  // replaces the word's; without one a new word takes that of a common word).
  withWords(words) {
    return new Dictionary(derived, { from: this, change: 'add', items: words });
  }

  // A new dictionary without the words (strings).
  withoutWords(words) {
    return new Dictionary(derived, { from: this, change: 'remove', items: words });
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

// The native calls give packed results (node/src/js_results.h): strings joined with NUL, and the
// tokens' numbers in one Uint32Array, five a token. Unpacking them here is much faster than
// making each string and property through napi.
const KINDS = ['word', 'stretch', 'char', 'number', 'latin', 'run'];

function split(joined) {
  return joined === '' ? [] : joined.split('\0');
}

function unpackItems([words, runs]) {
  return { words: split(words), runs: split(runs) };
}

function unpackTokens([joined, numbers]) {
  const texts = split(joined);
  const tokens = new Array(texts.length);
  for (let i = 0, n = 0; i < texts.length; i++, n += 5) {
    tokens[i] = {
      text: texts[i],
      kind: KINDS[numbers[n]],
      position: numbers[n + 1],
      colocated: numbers[n + 2] === 1,
      start: numbers[n + 3],
      end: numbers[n + 4],
    };
  }
  return tokens;
}

// Segments documents with one dictionary (default: Dictionary.default()). Its own calls run on
// the calling thread; segmentMany() and tokenizeMany() run on threads of their own, each with its
// own segmenter, and return a Promise of the results in input order.
class Segmenter extends native.Segmenter {
  constructor(dictionary = Dictionary.default()) {
    super(dictionary);
    this._vocabulary = [];  // the strings of the token ids of _cut and _cutForSearch
  }

  // The classic items of `text`: {words, runs}, as `tavrin segment` gives them.
  segment(text) {
    return unpackItems(this._segment(text));
  }

  // The tokens of `text`: [{text, kind, position, colocated, start, end}]; options {mode:
  // 'index' (default) or 'query', wholeRuns: false, characterModel: false}. start and end are
  // string indexes into `text`.
  tokenize(text, options) {
    return unpackTokens(this._tokenize(text, options));
  }

  // The query-mode token texts (the pieces, normalised); jieba's own cut is Jieba#cut.
  cut(text) {
    return this._tokenTexts(this._cut(text));
  }

  // The index-mode token texts (each piece, then the shorter words inside it, normalised);
  // jieba's own cutForSearch is Jieba#cutForSearch.
  cutForSearch(text) {
    return this._tokenTexts(this._cutForSearch(text));
  }

  // The texts of the last _cut or _cutForSearch: `fresh` holds the texts first seen in it, which
  // take the next ids; this._ids holds [count, reset, id...] (see segmenter_wrap.h).
  _tokenTexts(fresh) {
    const ids = this._ids;
    const vocabulary = this._vocabulary;
    if (ids[1] === 1) vocabulary.length = 0;
    if (fresh !== '') for (const text of fresh.split('\0')) vocabulary.push(text);
    const n = ids[0];
    const out = new Array(n);
    for (let i = 0; i < n; i++) out[i] = vocabulary[ids[i + 2]];
    return out;
  }

  // jieba's words of `text`: mode 0 cut, 1 cut_all, 2 cut_for_search; slices of `text` itself.
  _words(text, mode, hmm) {
    this._cutWords(text, mode, hmm);
    const spans = this._spans;
    const n = spans[0];
    const out = new Array(n);
    for (let i = 0, k = 1; i < n; i++, k += 2) out[i] = text.slice(spans[k], spans[k + 1]);
    return out;
  }

  // segment() of each text, on `threads` threads (default: all hardware threads).
  segmentMany(texts, options) {
    return this._segmentMany(texts, options).then((results) => results.map(unpackItems));
  }

  // tokenize() of each text, on `threads` threads: options {mode, wholeRuns, characterModel,
  // threads}.
  tokenizeMany(texts, options) {
    return this._tokenizeMany(texts, options).then((results) => results.map(unpackTokens));
  }
}

// A user's word list in jieba's format, by jieba's rule: a word (which may hold spaces when the
// line goes on with a frequency or a tag), then an optional frequency and an optional tag.
const USER_LINE = /^(.+?)( [0-9]+)?( [a-z]+)?$/;

function userWords(source, what) {
  let text;
  if (typeof source === 'string' || source instanceof URL) text = fs.readFileSync(source, 'utf8');
  else if (source instanceof Uint8Array) text = Buffer.from(source.buffer, source.byteOffset, source.byteLength).toString('utf8');
  else throw new TypeError(`${what} must be a path, a file: URL or a Uint8Array of a word list`);
  const words = [];
  for (const raw of text.replace(/^\uFEFF/, '').split(/\r?\n|\r/)) {
    const line = raw.trim();
    if (line === '') continue;
    const [, word, frequency, tag] = USER_LINE.exec(line);
    const entry = { word };
    if (frequency !== undefined) entry.frequency = Number(frequency.trim());
    if (tag !== undefined) entry.tag = tag.trim();
    words.push(entry);
  }
  return words;
}

function hmmArgument(hmm) {
  return hmm === undefined ? false : Boolean(hmm);
}

// jieba's calls on a dictionary of their own, shaped as @node-rs/jieba's class Jieba: cut(text,
// hmm = false), cutAll(text), cutForSearch(text, hmm = false), and loadDict() for a user's word
// list. Every character of the text comes back as written (punctuation and spaces as words).
class Jieba {
  // new Jieba(dictionary): a Dictionary or a dictionary folder; default Dictionary.default().
  constructor(dictionary = Dictionary.default()) {
    if (typeof dictionary === 'string' || dictionary instanceof URL) dictionary = new Dictionary(dictionary);
    this._segmenter = new Segmenter(dictionary);
  }

  // @node-rs/jieba's Jieba.withDict(dict): here a Dictionary or a dictionary folder (tavrin's
  // dictionaries are built folders), or a word list in jieba's format (a Uint8Array) added to
  // the default dictionary.
  static withDict(dict) {
    if (dict instanceof Uint8Array) return new Jieba().loadDict(dict);
    return new Jieba(dict);
  }

  get dictionary() {
    return this._segmenter.dictionary;
  }

  // Adds the words of a word list in jieba's format (`word [frequency] [tag]` a line; a word may
  // hold spaces): a Uint8Array of its UTF-8, a path or a file: URL. Returns this.
  loadDict(dict) {
    const words = userWords(dict, 'loadDict: dict');
    this._segmenter = new Segmenter(this.dictionary.withWords(words));
    return this;
  }

  // jieba's cut: the most probable words by the dictionary's frequencies; with hmm, single
  // characters in a row that are no word are cut by the character model (names, mostly).
  cut(text, hmm) {
    return this._segmenter._words(text, 0, hmmArgument(hmm));
  }

  // jieba's cut_all: every dictionary word of the text.
  cutAll(text) {
    return this._segmenter._words(text, 1, false);
  }

  // jieba's cut_for_search: cut()'s words, each word of three or more characters preceded by the
  // dictionary words of two, then three, characters inside it.
  cutForSearch(text, hmm) {
    return this._segmenter._words(text, 2, hmmArgument(hmm));
  }
}

let defaultSegmenter = null;
let defaultJieba = null;

function shared() {
  if (defaultSegmenter === null) defaultSegmenter = new Segmenter();
  return defaultSegmenter;
}

function sharedJieba() {
  if (defaultJieba === null) defaultJieba = new Jieba(shared().dictionary);
  return defaultJieba;
}

// Makes the shortcuts use `dictionary` from now on.
function useDefault(dictionary) {
  defaultSegmenter = new Segmenter(dictionary);
  defaultJieba = new Jieba(dictionary);
}

// jieba's cut over the default dictionary (see Jieba#cut): cut(text, hmm = false), as
// @node-rs/jieba's.
function cut(text, hmm) {
  return sharedJieba().cut(text, hmm);
}

// nodejieba's cutHMM: cut(text, true).
function cutHMM(text) {
  return sharedJieba().cut(text, true);
}

// jieba's cut_all over the default dictionary.
function cutAll(text) {
  return sharedJieba().cutAll(text);
}

// jieba's cut_for_search over the default dictionary: cutForSearch(text, hmm = false).
function cutForSearch(text, hmm) {
  return sharedJieba().cutForSearch(text, hmm);
}

// nodejieba's insertWord(word, tag): adds the word to the default dictionary (with the frequency
// of a common word, so that it is cut out); returns true.
function insertWord(word, tag) {
  if (typeof word !== 'string' || word.trim() === '') {
    throw new TypeError('insertWord: word must be a non-empty string');
  }
  const entry = tag === undefined ? { word } : { word, tag: String(tag) };
  useDefault(shared().dictionary.withWords([entry]));
  return true;
}

// nodejieba's load({dict, userDict}): the shortcuts' dictionary from now on is the folder `dict`
// (default: the default dictionary) with the word lists `userDict` (a path, a file: URL or a
// Uint8Array, or an array of them; jieba's format) added. nodejieba's keyword files (idfDict,
// stopWordDict) are kept for the keyword calls; its hmmDict is refused (the character model is
// the dictionary folder's chars.dat).
let keywordFiles = {};

function load(options = {}) {
  if (options === null || typeof options !== 'object') throw new TypeError('load: options must be an object');
  for (const key of Object.keys(options)) {
    if (!['dict', 'userDict', 'idfDict', 'stopWordDict'].includes(key)) {
      throw new TypeError(`load: unknown option ${key} (dict, userDict, idfDict, stopWordDict)`);
    }
  }
  keywordFiles = { idfDict: options.idfDict, stopWordDict: options.stopWordDict };
  let dictionary = options.dict === undefined ? Dictionary.default() : new Dictionary(options.dict);
  if (options.userDict !== undefined) {
    const lists = Array.isArray(options.userDict) ? options.userDict : [options.userDict];
    for (const list of lists) dictionary = dictionary.withWords(userWords(list, 'load: userDict'));
  }
  useDefault(dictionary);
}

// The tokens of `text`: {text, kind, position, colocated, start, end}; options {mode: 'index'
// (default) or 'query', wholeRuns: false, characterModel: false}.
function tokenize(text, options) {
  return shared().tokenize(text, options);
}

// The terms of what a user typed into a search box, for a ranked engine of your own:
// [{text, kind, required, covers, start, end}], kind 'piece', 'joined', 'inner', 'phrase' or
// 'prefix'; options {rule: 'any' (default: any term may match, ranked by how many and how rare)
// or 'all' (every piece and phrase must)}.
function queryTerms(text, options) {
  return shared().queryTerms(text, options);
}

// Parts of speech and keywords, as jieba gives them (the rules are in the library's
// <tavrin/keywords.h>): over one dictionary, default Dictionary.default(). The shapes are
// nodejieba's for tag, extract and textRankExtract, and @node-rs/jieba's for TfIdf.
class Keywords extends native.Keywords {
  constructor(dictionary = Dictionary.default()) {
    super(dictionary);
  }

  // [{word, tag}] of every word of `text`, in order (punctuation and spaces are words tagged
  // 'x'); hmm (default true) cuts and tags single characters that no word covers by jieba's
  // character model of parts of speech.
  tag(text, hmm = true) {
    const [spans, joined] = this._tag(text, hmm);
    const tags = split(joined);
    const out = new Array(tags.length);
    for (let i = 0; i < tags.length; i++) {
      out[i] = { word: text.slice(spans[2 * i], spans[2 * i + 1]), tag: tags[i] };
    }
    return out;
  }

  // [{word, weight}] of the keywords by TF-IDF (jieba.analyse.extract_tags), the heaviest first,
  // at most topN (default 20; 0 for all), only words of the tags of allowPOS when given.
  extract(text, topN = 20, allowPOS = undefined) {
    return this._keywords(text, topN, allowPOS, false, 'word');
  }

  // The same by TextRank (jieba.analyse.textrank); allowPOS defaults to jieba's ns, n, vn, v.
  textRankExtract(text, topN = 20, allowPOS = undefined) {
    return this._keywords(text, topN, allowPOS, true, 'word');
  }

  _keywords(text, topN, allowPOS, textRank, key) {
    const [joined, weights] = this._extract(text, topN, allowPOS, textRank, false);
    const words = split(joined);
    return words.map((word, i) => ({ [key]: word, weight: weights[i] }));
  }
}

// @node-rs/jieba's TfIdf: keywords by TF-IDF with jieba's IDF table (or the file of setIdfPath)
// and stop words (and those of addStopWords). extractKeywords(text, topK, allowedPos) gives
// [{keyword, weight}], the heaviest first. `dictionary` is the one to cut with (default
// Dictionary.default()); @node-rs/jieba's first argument of extractKeywords, a Jieba instance, has
// no place here.
class TfIdf {
  constructor(dictionary = Dictionary.default()) {
    this._native = new Keywords(dictionary);
  }

  setIdfPath(file) {
    if (file instanceof URL) file = require('node:url').fileURLToPath(file);
    this._native._setIdf(path.resolve(file));
  }

  addStopWords(file) {
    if (file instanceof URL) file = require('node:url').fileURLToPath(file);
    this._native._addStopWords(path.resolve(file));
  }

  extractKeywords(text, topK = 20, allowedPos = undefined) {
    return this._native._keywords(text, topK, allowedPos, false, 'keyword');
  }
}

let defaultKeywords = null;

// The shortcuts' Keywords, made anew when the shortcuts' dictionary is another one (after
// insertWord or load).
function keywords() {
  const dictionary = shared().dictionary;
  if (defaultKeywords === null || defaultKeywords.dictionary !== dictionary) {
    defaultKeywords = new Keywords(dictionary);
    defaultKeywords.dictionary = dictionary;
  }
  return defaultKeywords;
}

// nodejieba's tag(sentence): [{word, tag}], with the default dictionary; hmm as Keywords.tag.
function tag(text, hmm = true) {
  return keywords().tag(text, hmm);
}

// nodejieba's extract(sentence, topN): [{word, weight}] by TF-IDF; allowPOS as Keywords.extract.
function extract(text, topN = 20, allowPOS = undefined) {
  return keywords().extract(text, topN, allowPOS);
}

// nodejieba's textRankExtract(sentence, topN): [{word, weight}] by TextRank.
function textRankExtract(text, topN = 20, allowPOS = undefined) {
  return keywords().textRankExtract(text, topN, allowPOS);
}

module.exports = {
  Dictionary,
  Jieba,
  Keywords,
  Segmenter,
  TfIdf,
  cut,
  cutAll,
  cutForSearch,
  queryTerms,
  cutHMM,
  insertWord,
  load,
  extract,
  tag,
  textRankExtract,
  tokenize,
  normalise: native.normalise,
  version: native.version,
};
