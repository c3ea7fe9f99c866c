// Parts of speech and keywords: tag() against jieba's tags for sentences that show each rule, and
// every text given back whole; extract() and textRankExtract() against `tavrin keywords` of the
// build (which tests/posseg/ compares with jieba at large); TfIdf's shape and its files.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const tavrin = require('..');
const { dic, exe, texts } = require('./helpers');

const keywords = new tavrin.Keywords(tavrin.Dictionary.load(dic));

test('tag gives jieba\'s words and tags, and every character of the text', () => {
  const cases = [
    // [text, hmm, 'word/tag ...'] as jieba.posseg.cut gives them.
    ['我爱北京天安门', true, '我/r 爱/v 北京/ns 天安门/ns'],
    ['曲哲涵说 ok，3.14%', true, '曲哲涵/nr 说/v  /x ok/eng ，/x 3.14/m %/x'],
    ['曲哲涵说2009年', false, '曲/q 哲/n 涵/v 说/v 2009/eng 年/m'],
    ['𠮷野家', true, '𠮷/x 野家/n'],
  ];
  for (const [text, hmm, expected] of cases) {
    assert.equal(keywords.tag(text, hmm).map((w) => `${w.word}/${w.tag}`).join(' '), expected, text);
  }
  assert.deepEqual(tavrin.tag('我爱北京天安门')[2], { word: '北京', tag: 'ns' });
  for (const text of texts) {
    assert.equal(keywords.tag(text).map((w) => w.word).join(''), text, text);
  }
});

function commandLine(args, lines) {
  const out = execFileSync(exe, ['keywords', '--json', '--dic', dic, ...args],
    { input: lines.join('\n') + '\n', encoding: 'utf8' });
  return out.trimEnd().split('\n').map((line) => JSON.parse(line).keywords);
}

test('extract and textRankExtract give the keywords of `tavrin keywords`', () => {
  const lines = texts.filter((t) => !t.includes('\r'));
  const cases = [
    [(t) => keywords.extract(t, 5), ['-k', '5']],
    [(t) => keywords.extract(t, 0, ['n', 'ns']), ['-k', '0', '--allow-pos', 'n,ns']],
    [(t) => keywords.textRankExtract(t, 5), ['-k', '5', '--textrank']],
    [(t) => tavrin.textRankExtract(t, 3, ['n']), ['-k', '3', '--textrank', '--allow-pos', 'n']],
    [(t) => tavrin.extract(t), []],
  ];
  for (const [call, args] of cases) {
    const expected = commandLine(args, lines);
    lines.forEach((line, i) => {
      assert.deepEqual(call(line), expected[i].map((k) => ({ word: k.word, weight: k.weight })),
        `${args.join(' ')}: ${line}`);
    });
  }
});

test('TfIdf takes its own IDF table and stop words', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-node-'));
  try {
    const idf = path.join(dir, 'idf.txt');
    fs.writeFileSync(idf, '来到 50\n北京 1\n大学 1\n清华大学 2\n');
    const stop = path.join(dir, 'stop.txt');
    fs.writeFileSync(stop, '来到\n');
    const tfidf = new tavrin.TfIdf(tavrin.Dictionary.load(dic));
    const line = '我来到北京清华大学';
    assert.deepEqual(tfidf.extractKeywords(line, 1).map((k) => Object.keys(k)), [['keyword', 'weight']]);
    tfidf.setIdfPath(idf);
    assert.equal(tfidf.extractKeywords(line, 1)[0].keyword, '来到');
    tfidf.addStopWords(stop);
    assert.equal(tfidf.extractKeywords(line, 1)[0].keyword, '清华大学');
    assert.throws(() => tfidf.setIdfPath(path.join(dir, 'none.txt')),
      (e) => e.code === 'ERR_TAVRIN_DICTIONARY' && e.message.includes('none.txt'));
    assert.throws(() => keywords.extract(42), TypeError);
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
});
