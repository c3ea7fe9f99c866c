// What the tests share: the dictionary and command line to compare against, and the texts.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const here = path.resolve(__dirname, '..');
// The folder and program of the tree's build when the test runner names them (make test), else
// those that `npm install` built in this package.
const dic = process.env.TAVRIN_TEST_DIC || path.join(here, 'build', 'dic');
const exe = process.env.TAVRIN_TEST_EXE || path.join(here, 'build', 'tavrin', 'bin', 'tavrin');

// Lines that cross every kind of token and every way offsets can go wrong: traditional text,
// supplementary characters (two JavaScript string indexes each) before, between and after tokens,
// characters of three UTF-8 bytes and of one, full-width letters, long runs cut into pieces.
const texts = [
  ...fs.readFileSync(path.join(here, '..', 'data', 'sample.txt'), 'utf8').split('\n').filter(Boolean),
  '中國人民銀行發布公告',
  '𠮷野家的牛肉飯 😀 很好吃😀😀iPhone手機',
  '😀中国人民银行😀',
  'ＡＢＣ全角字母和ｍｐ３播放器，3.14159与100km',
  '我和你他她它',
  '銀行 银行 銀行',
  '一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十',
  'naïve café 北京',
];

// What `tavrin tokenize --json` gives for each text, one document a line (texts hold no line
// breaks), with byte offsets into the line's UTF-8.
function commandLineTokens(args, lines) {
  const out = execFileSync(exe, ['tokenize', '--json', '--dic', dic, '-j', '1', ...args],
    { input: lines.join('\n') + '\n', encoding: 'utf8' });
  return out.trimEnd().split('\n').map((line) => JSON.parse(line).tokens);
}

// The JavaScript string index of every UTF-8 byte offset of `text` that starts a character (and
// of its end).
function byteToIndex(text) {
  const map = new Map();
  let bytes = 0;
  let index = 0;
  for (const ch of text) {
    map.set(bytes, index);
    bytes += Buffer.byteLength(ch, 'utf8');
    index += ch.length;
  }
  map.set(bytes, index);
  return map;
}

module.exports = { dic, exe, texts, commandLineTokens, byteToIndex };
