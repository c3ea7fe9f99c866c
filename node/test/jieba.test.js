// jieba's calls (cut, cutAll, cutForSearch, Jieba, insertWord, load) against the Python package's
// jieba-style calls over the same dictionary, which python3-jieba's tests hold to jieba's words.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const tavrin = require('..');
const { dic, exe, texts } = require('./helpers');

const lines = [
  ...texts,
  '我来到北京清华大学',
  '他来到了网易杭研大厦',
  '小明硕士毕业于中国科学院计算所，后在日本京都大学深造',
  '、胡斌、',
  'iPhone6手机 3.5% 的用户\r\n说\tAT&T 好用',
  '工信处女干事每月经过下属科室都要亲口交代24口交换机等技术性器件的安装工作',
];

// The Python package beside the command line of the build (BUILD/python), cutting each line.
function pythonWords(calls) {
  const script = `
import json, sys, tavrin
t = tavrin.Tokenizer(sys.argv[1])
lines = json.load(sys.stdin)
out = {}
for name, call in ${JSON.stringify(calls)}.items():
    out[name] = [eval(call, {"t": t, "line": line}) for line in lines]
print(json.dumps(out))`;
  const pythonPath = path.join(path.dirname(exe), '..', 'python');
  const out = execFileSync('/usr/bin/python3', ['-c', script, dic], {
    input: JSON.stringify(lines),
    encoding: 'utf8',
    env: { ...process.env, PYTHONPATH: pythonPath },
  });
  return JSON.parse(out);
}

const havePython = fs.existsSync(path.join(path.dirname(exe), '..', 'python', 'tavrin'));

test('cut, cutAll and cutForSearch give the Python package\'s jieba words', { skip: !havePython && 'no Python package in the build' }, () => {
  const expected = pythonWords({
    cut: 't.lcut(line, HMM=False)',
    cutHmm: 't.lcut(line, HMM=True)',
    all: 't.lcut(line, cut_all=True)',
    search: 't.lcut_for_search(line, HMM=False)',
    searchHmm: 't.lcut_for_search(line, HMM=True)',
  });
  const jieba = new tavrin.Jieba(dic);
  lines.forEach((line, i) => {
    assert.deepEqual(jieba.cut(line), expected.cut[i], line);
    assert.deepEqual(jieba.cut(line, false), expected.cut[i], line);
    assert.deepEqual(jieba.cut(line, true), expected.cutHmm[i], line);
    assert.deepEqual(jieba.cutAll(line), expected.all[i], line);
    assert.deepEqual(jieba.cutForSearch(line), expected.search[i], line);
    assert.deepEqual(jieba.cutForSearch(line, true), expected.searchHmm[i], line);
  });
});

test('every character comes back as written, in the text\'s own forms', () => {
  for (const line of lines) {
    assert.equal(tavrin.cut(line).join(''), line);
    assert.equal(tavrin.cut(line, true).join(''), line);
    assert.equal(tavrin.cutHMM(line).join(''), line);
  }
  assert.deepEqual(tavrin.cut('、胡斌、'), ['、', '胡', '斌', '、']);
  assert.deepEqual(tavrin.cut('、胡斌、', true), ['、', '胡斌', '、']);
  assert.deepEqual(tavrin.cut('中國人民銀行'), ['中國人民銀行']);
});

test('insertWord, load and loadDict add words by jieba\'s rule for word lists', () => {
  const text = '雪王奶茶和冰城甜蜜，Edu Trust认证';
  assert.ok(!tavrin.cut(text).includes('雪王奶茶'));
  assert.equal(tavrin.insertWord('雪王奶茶'), true);
  assert.ok(tavrin.cut(text).includes('雪王奶茶'));
  // A word with a space is taken when the line ends in a frequency or a tag, and lines go on.
  const list = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-')), 'userdict.txt');
  fs.writeFileSync(list, 'Edu Trust认证 2000\n冰城甜蜜 nz\n');
  tavrin.load({ dict: dic, userDict: list });
  assert.ok(tavrin.cut(text).includes('冰城甜蜜'));
  assert.ok(!tavrin.cut(text).includes('雪王奶茶'), 'load starts again from its dictionary');
  const jieba = tavrin.Jieba.withDict(tavrin.Dictionary.load(dic)).loadDict(Buffer.from('雪王奶茶 5 nz\n'));
  assert.ok(jieba.cut(text).includes('雪王奶茶'));
  assert.ok(jieba.dictionary.contains('雪王奶茶'));
  tavrin.load();
  assert.ok(!tavrin.cut(text).includes('冰城甜蜜'));
});

test('wrong arguments are refused with the call named', () => {
  const cases = [
    [() => tavrin.cut(null), /cut: text must be a string/],
    [() => tavrin.cutForSearch(7), /cut: text must be a string/],
    [() => tavrin.insertWord(''), /insertWord: word must be a non-empty string/],
    [() => tavrin.load({ hmmDict: 'hmm.utf8' }), /load: unknown option hmmDict/],
    [() => tavrin.load({ userDict: 42 }), /load: userDict must be a path/],
    [() => new tavrin.Jieba().loadDict(42), /loadDict: dict must be a path/],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
});
