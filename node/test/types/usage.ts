// What a TypeScript user writes against the package; `tsc --noEmit` checks it against index.d.ts.
// Each @ts-expect-error line must be an error, so the types are neither missing nor too loose.
import * as tavrin from '../..';
import { Dictionary, Jieba, Segmenter, Token } from '../..';

const words: string[] = tavrin.cut('我来到北京清华大学', true);
const all: string[] = tavrin.cutAll('我来到北京清华大学');
const search: string[] = tavrin.cutForSearch('我来到北京清华大学', false);
const hmm: string[] = tavrin.cutHMM('曲哲涵说');
const inserted: boolean = tavrin.insertWord('雪王奶茶', 'nz');
tavrin.load({ userDict: 'userdict.txt' });
tavrin.load({ userDict: [new Uint8Array(0), new URL('file:///tmp/words.txt')] });

const jieba: Jieba = Jieba.withDict(Dictionary.default()).loadDict(new Uint8Array(0));
const fromFolder = new Jieba('/usr/share/tavrin/dic');
const more: string[] = jieba.cut('text').concat(fromFolder.cutForSearch('text', true), jieba.cutAll('text'));

const segmenter = new Segmenter(Dictionary.empty());
const tokens: Token[] = segmenter.tokenize('中国', { mode: 'query', characterModel: true });
const start: number = tokens[0].start;
const kind: 'word' | 'stretch' | 'char' | 'number' | 'latin' | 'run' = tokens[0].kind;
const batch: Promise<Token[][]> = segmenter.tokenizeMany(['a'], { threads: 2 });
const version: string = tavrin.version;

// @ts-expect-error cut takes a string
tavrin.cut(42);
// @ts-expect-error hmm is a boolean
tavrin.cutForSearch('text', 'yes');
// @ts-expect-error nodejieba's hmmDict has no counterpart
tavrin.load({ hmmDict: 'hmm.utf8' });
// @ts-expect-error a token's mode is 'index' or 'query'
segmenter.tokenize('text', { mode: 'search' });

export { words, all, search, hmm, inserted, more, start, kind, batch, version };
