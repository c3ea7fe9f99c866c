// The package gives what the command line gives for the same text: the same tokens in the same
// order, with the command line's byte offsets turned into JavaScript string indexes.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const test = require('node:test');
const tavrin = require('..');
const { dic, exe, texts, commandLineTokens, byteToIndex } = require('./helpers');

const segmenter = new tavrin.Segmenter(tavrin.Dictionary.load(dic));

const modes = [
  { name: 'index', args: [], options: { mode: 'index' } },
  { name: 'query', args: ['--query'], options: { mode: 'query' } },
  { name: 'whole runs', args: ['--whole-runs'], options: { wholeRuns: true } },
  { name: 'character model', args: ['--character-model'], options: { characterModel: true } },
  {
    name: 'query character model',
    args: ['--query', '--character-model'],
    options: { mode: 'query', characterModel: true },
  },
];

for (const mode of modes) {
  test(`tokenize in ${mode.name} mode equals tavrin tokenize --json`, () => {
    const expected = commandLineTokens(mode.args, texts);
    texts.forEach((text, i) => {
      const map = byteToIndex(text);
      const want = expected[i].map((t) => ({
        text: t.text, kind: t.kind, position: t.pos, start: map.get(t.start), end: map.get(t.end),
      }));
      const got = segmenter.tokenize(text, mode.options)
        .map(({ text, kind, position, start, end }) => ({ text, kind, position, start, end }));
      assert.deepEqual(got, want, text);
    });
  });
}

test('cut and cutForSearch are the query-mode and index-mode token texts of the command line', () => {
  const query = commandLineTokens(['--query'], texts);
  const index = commandLineTokens([], texts);
  texts.forEach((text, i) => {
    assert.deepEqual(segmenter.cut(text), query[i].map((t) => t.text), text);
    assert.deepEqual(segmenter.cutForSearch(text), index[i].map((t) => t.text), text);
  });
});

test('segment equals tavrin segment --json', () => {
  const out = execFileSync(exe, ['segment', '--json', '--dic', dic, '-j', '1'],
    { input: texts.join('\n') + '\n', encoding: 'utf8' });
  const expected = out.trimEnd().split('\n').map((line) => JSON.parse(line));
  texts.forEach((text, i) => assert.deepEqual(segmenter.segment(text), expected[i], text));
});
