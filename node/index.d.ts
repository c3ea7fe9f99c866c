// Types of the tavrin package for TypeScript (lib/index.js).

/** A loaded dictionary folder (m.dat, key.dat and the user's word list dic.txt); read-only. */
export class Dictionary {
  /** Loads `folder`; options.userDicts: word lists (`word [frequency] [tag]` a line) added in order. */
  constructor(folder: string | URL, options?: { userDicts?: Array<string | URL> });
  static load(folder: string | URL, options?: { userDicts?: Array<string | URL> }): Dictionary;
  /** The default dictionary ($TAVRIN_DIC, else the one `npm install` built), loaded once. */
  static default(): Dictionary;
  /** A dictionary without words: segmenting gives the runs only. */
  static empty(): Dictionary;
  static defaultFolder(): string;
  readonly folder: string;
  readonly warnings: string[];
  contains(word: string): boolean;
  withWordList(file: string | URL): Dictionary;
  withWords(words: Array<string | UserWord>): Dictionary;
  withoutWords(words: string[]): Dictionary;
}

/** A word to add: without a frequency a new word takes that of a common word. */
export interface UserWord {
  word: string;
  frequency?: number;
  tag?: string;
}

export type TokenKind = 'word' | 'stretch' | 'char' | 'number' | 'latin' | 'run';

export interface Token {
  /** Normalised: simplified, lower case. */
  text: string;
  kind: TokenKind;
  position: number;
  colocated: boolean;
  /** String indexes (UTF-16 code units) into the text as given. */
  start: number;
  end: number;
}

export interface TokenizeOptions {
  mode?: 'index' | 'query';
  wholeRuns?: boolean;
  characterModel?: boolean;
}

export interface ManyOptions extends TokenizeOptions {
  threads?: number;
}

export interface Items {
  words: string[];
  runs: string[];
}

/** Segments documents with one dictionary (tavrin's own calls). */
export class Segmenter {
  constructor(dictionary?: Dictionary);
  readonly dictionary: Dictionary;
  segment(text: string): Items;
  tokenize(text: string, options?: TokenizeOptions): Token[];
  /** The query-mode token texts (normalised). */
  cut(text: string): string[];
  /** The index-mode token texts (normalised). */
  cutForSearch(text: string): string[];
  segmentMany(texts: string[], options?: { threads?: number }): Promise<Items[]>;
  tokenizeMany(texts: string[], options?: ManyOptions): Promise<Token[][]>;
}

/** jieba's calls on a dictionary of their own, shaped as @node-rs/jieba's Jieba. */
export class Jieba {
  constructor(dictionary?: Dictionary | string | URL);
  /** A Dictionary or a folder, or a word list in jieba's format added to the default dictionary. */
  static withDict(dict: Dictionary | string | URL | Uint8Array): Jieba;
  readonly dictionary: Dictionary;
  /** Adds a word list in jieba's format (a word may hold spaces); returns this. */
  loadDict(dict: Uint8Array | string | URL): this;
  cut(text: string, hmm?: boolean): string[];
  cutAll(text: string): string[];
  cutForSearch(text: string, hmm?: boolean): string[];
}

/** jieba's cut over the default dictionary; every character comes back as written. */
export function cut(text: string, hmm?: boolean): string[];
/** cut(text, true), as nodejieba's cutHMM. */
export function cutHMM(text: string): string[];
export function cutAll(text: string): string[];
export function cutForSearch(text: string, hmm?: boolean): string[];
/** nodejieba's insertWord: adds the word to the shortcuts' dictionary; returns true. */
export function insertWord(word: string, tag?: string): boolean;

export interface LoadOptions {
  /** A dictionary folder (default: the default dictionary). */
  dict?: string | URL;
  /** Word lists in jieba's format, added in order. */
  userDict?: string | URL | Uint8Array | Array<string | URL | Uint8Array>;
  idfDict?: string;
  stopWordDict?: string;
}
/** nodejieba's load: the shortcuts' dictionary from now on. */
export function load(options?: LoadOptions): void;

export function tokenize(text: string, options?: TokenizeOptions): Token[];
export function normalise(text: string): string;
export const version: string;

// Parts of speech and keywords.

/** A word of the text and its part of speech, as jieba.posseg gives it (nodejieba's shape). */
export interface TaggedWord {
  word: string;
  tag: string;
}

/** A keyword and its weight, the heaviest first (nodejieba's shape). */
export interface WeightedWord {
  word: string;
  weight: number;
}

/** A keyword of TfIdf.extractKeywords (@node-rs/jieba's shape). */
export interface Keyword {
  keyword: string;
  weight: number;
}

/** Parts of speech and keywords over one dictionary (default: Dictionary.default()). */
export declare class Keywords {
  constructor(dictionary?: Dictionary);
  tag(text: string, hmm?: boolean): TaggedWord[];
  extract(text: string, topN?: number, allowPOS?: string[]): WeightedWord[];
  textRankExtract(text: string, topN?: number, allowPOS?: string[]): WeightedWord[];
}

/** Keywords by TF-IDF with jieba's IDF table and stop words (@node-rs/jieba's TfIdf). */
export declare class TfIdf {
  constructor(dictionary?: Dictionary);
  setIdfPath(file: string | URL): void;
  addStopWords(file: string | URL): void;
  extractKeywords(text: string, topK?: number, allowedPos?: string[]): Keyword[];
}

export declare function tag(text: string, hmm?: boolean): TaggedWord[];
export declare function extract(text: string, topN?: number, allowPOS?: string[]): WeightedWord[];
export declare function textRankExtract(text: string, topN?: number,
                                        allowPOS?: string[]): WeightedWord[];
