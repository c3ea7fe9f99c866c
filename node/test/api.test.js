// The package's own promises: offsets as JavaScript string indexes, traditional text segmented as
// simplified, the shortcuts, the default dictionary and the errors.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const test = require('node:test');
const tavrin = require('..');
const { dic, texts } = require('./helpers');

const segmenter = new tavrin.Segmenter(tavrin.Dictionary.load(dic));

test('offsets are JavaScript string indexes into the text as given', () => {
  const cases = [
    // [text, token text, start, end]: each supplementary character before a token moves it by two.
    ['𠮷野家', '野家', 2, 4],
    ['😀😀中国', '中国', 4, 6],
    ['中国😀银行', '银行', 4, 6],
    ['中國', '中国', 0, 2],
    ['café北京', '北京', 4, 6],
  ];
  for (const [text, word, start, end] of cases) {
    const token = segmenter.tokenize(text, { mode: 'query' }).find((t) => t.text === word);
    assert.ok(token, `${text}: no token ${word}`);
    assert.deepEqual([token.start, token.end], [start, end], text);
  }
  // Every token of every text covers the characters it was made of. A token's text is folded for
  // tokens: full-width forms are ASCII, and characters that normalise() turns into "?" (𠮷) are
  // kept; so the source is width-folded (NFKC) and both sides are normalised.
  for (const text of texts) {
    for (const t of segmenter.tokenize(text, { wholeRuns: true })) {
      const source = text.slice(t.start, t.end).normalize('NFKC');
      assert.equal(tavrin.normalise(source), tavrin.normalise(t.text),
        `${text}: ${t.text}`);
    }
  }
});

test('traditional text gives the words of the simplified text, with its own offsets', () => {
  const pairs = [
    ['中國人民銀行發布公告', '中国人民银行发布公告'],
    ['繁體中文的句子也能處理', '繁体中文的句子也能处理'],
    ['網頁裡的資訊', '网页里的资讯'],
  ];
  for (const [traditional, simplified] of pairs) {
    assert.deepEqual(segmenter.cut(traditional), segmenter.cut(simplified), traditional);
    assert.deepEqual(segmenter.cutForSearch(traditional), segmenter.cutForSearch(simplified));
    assert.deepEqual(segmenter.segment(traditional), segmenter.segment(simplified));
    assert.deepEqual(segmenter.tokenize(traditional), segmenter.tokenize(simplified));
  }
});

test('tokens carry kind, position (in Han characters and runs) and colocation', () => {
  assert.deepEqual(segmenter.tokenize('中国人民银行 我和你'), [
    { text: '中国人民银行', kind: 'word', position: 0, colocated: false, start: 0, end: 6 },
    { text: '中国', kind: 'word', position: 0, colocated: true, start: 0, end: 2 },
    { text: '国人', kind: 'word', position: 1, colocated: true, start: 1, end: 3 },
    { text: '人民银行', kind: 'word', position: 2, colocated: true, start: 2, end: 6 },
    { text: '人民', kind: 'word', position: 2, colocated: true, start: 2, end: 4 },
    { text: '银行', kind: 'word', position: 4, colocated: true, start: 4, end: 6 },
    { text: '我', kind: 'char', position: 6, colocated: false, start: 7, end: 8 },
    { text: '和', kind: 'char', position: 7, colocated: false, start: 8, end: 9 },
    { text: '你', kind: 'char', position: 8, colocated: false, start: 9, end: 10 },
  ]);
  const query = segmenter.tokenize('中国人民银行 我和你', { mode: 'query' });
  assert.deepEqual(query.map((t) => [t.text, t.position, t.colocated]),
    [['中国人民银行', 0, false], ['我', 6, false], ['和', 7, false], ['你', 8, false]]);
});

test('the shortcuts use the default dictionary and match the Segmenter', () => {
  // TAVRIN_DIC, when set by the runner, names the same dictionary as `dic`.
  const text = '中國人民銀行發布公告，我和你';
  // The shortcuts cut as jieba does (test/jieba.test.js); the Segmenter's calls give tokens.
  assert.deepEqual(tavrin.cut(text), new tavrin.Jieba(segmenter.dictionary).cut(text));
  assert.deepEqual(tavrin.cut(text), ['中國人民銀行', '發布公告', '，', '我', '和', '你']);
  assert.deepEqual(segmenter.cut(text), ['中国人民银行', '发布公告', '我', '和', '你']);
  assert.deepEqual(tavrin.cutForSearch(text), new tavrin.Jieba(segmenter.dictionary).cutForSearch(text));
  assert.deepEqual(tavrin.tokenize(text, { mode: 'query' }), segmenter.tokenize(text, { mode: 'query' }));
  assert.equal(tavrin.Dictionary.default(), tavrin.Dictionary.default());
  assert.equal(new tavrin.Segmenter().dictionary, tavrin.Dictionary.default());
  assert.ok(tavrin.Dictionary.default().contains('人民银行'));
  assert.ok(!tavrin.Dictionary.empty().contains('人民银行'));
  assert.deepEqual(new tavrin.Segmenter(tavrin.Dictionary.empty()).cut('中国人民银行abc'),
    ['中国人民银行', 'abc']);
});

// Runs `script` in a fresh node with `env` added; gives its output.
function runNode(script, env) {
  return execFileSync(process.execPath, ['-e', script],
    { cwd: path.join(__dirname, '..'), env: { ...process.env, ...env }, encoding: 'utf8' });
}

test('the default dictionary is $TAVRIN_DIC, else the one npm install built', () => {
  const show = "const t = require('.'); try { console.log(t.Dictionary.default().folder) } " +
    "catch (e) { console.log(e.code + ' ' + e.message) }";
  const missing = path.join(__dirname, 'no-such-dictionary');
  assert.equal(runNode(show, { TAVRIN_DIC: missing }).trim(),
    `ERR_TAVRIN_DICTIONARY ${missing}: the dictionary folder does not exist`);
  assert.equal(runNode(show, { TAVRIN_DIC: dic }).trim(), dic);
  assert.equal(runNode(show, { TAVRIN_DIC: '' }).trim(), path.join(__dirname, '..', 'build', 'dic'));
});

test('errors are thrown as Error with the library message, or TypeError for wrong arguments', () => {
  const missing = path.join(__dirname, 'no-such-dictionary');
  assert.throws(() => tavrin.Dictionary.load(missing),
    { name: 'Error', code: 'ERR_TAVRIN_DICTIONARY', message: `${missing}: the dictionary folder does not exist` });
  assert.throws(() => tavrin.Dictionary.load(__dirname),
    { code: 'ERR_TAVRIN_DICTIONARY', message: new RegExp(`^${path.join(__dirname, 'm.dat')}: `) });
  const wrong = [
    [() => segmenter.tokenize(42), /tokenize: text must be a string/],
    [() => segmenter.segment(), /segment: text must be a string/],
    [() => segmenter.cut(null), /cut: text must be a string/],
    [() => segmenter.tokenize('x', { mode: 'search' }), /mode must be 'index' or 'query', not 'search'/],
    [() => segmenter.tokenize('x', { wholeRuns: 1 }), /wholeRuns must be true or false/],
    [() => segmenter.tokenize('x', { characterModel: 'yes' }), /characterModel must be true or false/],
    [() => segmenter.tokenize('x', 'query'), /options must be an object/],
    [() => new tavrin.Segmenter({}), /the dictionary must be a Dictionary/],
    [() => tavrin.Dictionary.load(7), /the folder must be a string/],
    [() => segmenter.segmentMany('x'), /texts must be an array of strings/],
    [() => segmenter.tokenizeMany(['a', 2]), /texts\[1\] must be a string/],
  ];
  for (const [call, message] of wrong) assert.throws(call, { name: 'TypeError', message });
  for (const threads of [0, 1.5, -1, 'two', 2000]) {
    assert.throws(() => segmenter.segmentMany(['x'], { threads }),
      { name: 'RangeError', message: /threads must be a whole number from 1 to 1024/ });
  }
});

test('cut and cutForSearch stay right when their table of seen texts starts afresh', () => {
  // More distinct texts than the table keeps (2^18) over two calls, then a call after the reset.
  const s = new tavrin.Segmenter(tavrin.Dictionary.load(dic));
  const first = Array.from({ length: 150000 }, (_, i) => String(i));
  const second = Array.from({ length: 150000 }, (_, i) => String(i + 150000));
  assert.deepEqual(s.cut(first.join(' ')), first);
  assert.deepEqual(s.cutForSearch(`${second.join(' ')} 中国人民银行`),
    [...second, '中国人民银行', '中国', '国人', '人民银行', '人民', '银行']);
  assert.deepEqual(s.cut('7 中国人民银行 150001'), ['7', '中国人民银行', '150001']);
});

test('queryTerms gives the terms of a typed query with string offsets', () => {
  const cases = [
    // [typed, options, [text, kind, required]...]
    ['道同', undefined, [['道同', 'piece', false]]],
    ['道同是谁', { rule: 'any' }, [['道', 'piece', false], ['同', 'piece', false],
      ['道同', 'joined', false], ['是', 'piece', false], ['同是', 'joined', false],
      ['谁', 'piece', false], ['是谁', 'joined', false]]],
    ['😀图书馆 "北京"', { rule: 'all' }, [['图书馆', 'piece', true], ['图书', 'inner', false],
      ['书馆', 'inner', false], ['北京', 'phrase', true]]],
    ['zhoujie', undefined, [['zhoujie', 'prefix', false]]],
  ];
  for (const [typed, options, want] of cases) {
    const got = segmenter.queryTerms(typed, options);
    assert.deepEqual(got.map((t) => [t.text, t.kind, t.required]), want, typed);
    for (const t of got) assert.equal(typed.slice(t.start, t.end), t.text, typed);
  }
  assert.deepEqual(tavrin.queryTerms('，').length, 0);
  assert.throws(() => segmenter.queryTerms('x', { rule: 'most' }), RangeError);
  assert.throws(() => segmenter.queryTerms('x', { rule: 1 }), TypeError);
});
