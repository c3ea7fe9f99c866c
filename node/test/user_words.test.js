// Words of the user's own: word lists given where a dictionary is loaded (userDicts) or added to a
// loaded one (withWordList), and words added or removed, each giving a new dictionary that
// segments as the command line does with the same --user-dict, and leaving the old one as it was.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const { pathToFileURL } = require('node:url');
const tavrin = require('..');
const { dic, texts, commandLineTokens, byteToIndex } = require('./helpers');

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-node-words-'));
test.after(() => fs.rmSync(folder, { recursive: true, force: true }));

function writeList(name, lines) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, lines.join('\n') + '\n');
  return file;
}

// Words that the base dictionary cuts apart, and one text that holds them all.
const brand = writeList('brand.txt', ['雪王奶茶 100 nz', '野家牛肉 50', '区块链钱包']);
const more = writeList('more.txt', ['行发布会']);
const text = '我爱喝雪王奶茶，吉野家牛肉饭，区块链钱包，人民银行发布会';
const base = tavrin.Dictionary.load(dic);

test('userDicts and withWordList segment as tavrin tokenize --user-dict', () => {
  const lines = [text, ...texts];
  const cases = [
    // [dictionary, the --user-dict arguments]
    [tavrin.Dictionary.load(dic, { userDicts: [brand] }), ['--user-dict', brand]],
    [new tavrin.Dictionary(dic, { userDicts: [pathToFileURL(brand), more] }),
      ['--user-dict', brand, '--user-dict', more]],
    [base.withWordList(brand).withWordList(more), ['--user-dict', brand, '--user-dict', more]],
  ];
  for (const [dictionary, args] of cases) {
    const segmenter = new tavrin.Segmenter(dictionary);
    for (const [mode, extra] of [['index', []], ['query', ['--query']]]) {
      const expected = commandLineTokens([...args, ...extra], lines);
      lines.forEach((line, i) => {
        const map = byteToIndex(line);
        const want = expected[i].map((t) => [t.text, t.pos, map.get(t.start), map.get(t.end)]);
        const got = segmenter.tokenize(line, { mode })
          .map((t) => [t.text, t.position, t.start, t.end]);
        assert.deepEqual(got, want, `${args.join(' ')} ${mode}: ${line}`);
      });
    }
    assert.ok(dictionary.contains('雪王奶茶'));
  }
  assert.ok(new tavrin.Segmenter(tavrin.Dictionary.load(dic, { userDicts: [brand] }))
    .cut(text).includes('雪王奶茶'));
});

test('a new dictionary leaves the one it was made from as it was', () => {
  const added = base.withWords(['雪王奶茶', { word: '野家牛肉', frequency: 50, tag: 'nz' }]);
  const removed = added.withoutWords(['雪王奶茶', '人民银行']);
  const table = [
    // [dictionary, word, held]
    [base, '雪王奶茶', false], [base, '人民银行', true],
    [added, '雪王奶茶', true], [added, '野家牛肉', true], [added, '人民银行', true],
    [removed, '雪王奶茶', false], [removed, '野家牛肉', true], [removed, '人民银行', false],
  ];
  for (const [dictionary, word, held] of table) assert.equal(dictionary.contains(word), held, word);
  assert.ok(new tavrin.Segmenter(added).cut(text).includes('雪王奶茶'));
  assert.ok(!new tavrin.Segmenter(base).cut(text).includes('雪王奶茶'));
  assert.ok(!new tavrin.Segmenter(removed).cut('人民银行').includes('人民银行'));
  assert.ok(added instanceof tavrin.Dictionary);
});

test('a bad list or word is refused, naming what is wrong, and adds nothing', () => {
  const missing = path.join(folder, 'missing.txt');
  const notWords = writeList('bad.txt', ['雪王奶茶 100', '雪王 奶茶 茶 茶']);
  const library = [
    [() => tavrin.Dictionary.load(dic, { userDicts: [missing] }), new RegExp(`^${missing}`)],
    [() => base.withWordList(notWords), new RegExp(`^${notWords}: line 2 `)],
    [() => base.withWords([' ']), /word 1 of 1 is blank; no word was added/],
  ];
  for (const [call, message] of library) {
    assert.throws(call, { name: 'Error', code: 'ERR_TAVRIN_DICTIONARY', message });
  }
  const wrong = [
    [() => tavrin.Dictionary.load(dic, { userDicts: brand }), TypeError, /userDicts must be an array/],
    [() => tavrin.Dictionary.load(dic, { userDicts: [7] }), TypeError, /userDicts must hold paths/],
    [() => tavrin.Dictionary.load(dic, 'words.txt'), TypeError, /options must be an object/],
    [() => base.withWords('雪王奶茶'), TypeError, /words must be an array/],
    [() => base.withWords([{ frequency: 3 }]), TypeError, /words\[0\] must be a string or an object/],
    [() => base.withWords([{ word: 'x', frequency: -1 }]), RangeError, /frequency must be a whole/],
    [() => base.withWords([{ word: 'x', frequency: 1.5 }]), RangeError, /frequency must be a whole/],
    [() => base.withWords([{ word: 'x', tag: 3 }]), TypeError, /tag must be a string/],
    [() => base.withoutWords([1]), TypeError, /words\[0\] must be a string/],
  ];
  for (const [call, name, message] of wrong) assert.throws(call, { name: name.name, message });
  assert.ok(!base.contains('雪王奶茶'));
});

test('a path with a NUL is refused, as fs refuses it, not cut at the NUL', () => {
  // Each would read the file or folder named by the part before the NUL if it were cut there.
  const cases = [
    ['the folder', () => tavrin.Dictionary.load(`${dic}\0/elsewhere`), /'folder'/],
    ['a list of userDicts', () => tavrin.Dictionary.load(dic, { userDicts: [brand, `${more}\0.bak`] }),
      /'userDicts\[1\]'/],
    ['withWordList', () => base.withWordList(`${brand}\0`), /'file'/],
  ];
  for (const [name, load, argument] of cases) {
    assert.throws(load, (e) => e instanceof TypeError && e.code === 'ERR_INVALID_ARG_VALUE' &&
      argument.test(e.message) && /without null bytes/.test(e.message), name);
  }
  assert.throws(() => fs.readFileSync(`${brand}\0`), { code: 'ERR_INVALID_ARG_VALUE' });
});
