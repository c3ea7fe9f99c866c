// TypeScript declarations of the tavrin package: parts of speech and keywords. (The declarations
// of Dictionary's and Segmenter's other calls live beside these in the full file.)

export declare class Dictionary {
  constructor(folder: string | URL | null, options?: { userDicts?: Array<string | URL> });
  static load(folder: string | URL, options?: { userDicts?: Array<string | URL> }): Dictionary;
  static default(): Dictionary;
  static empty(): Dictionary;
}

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
