// The batch calls: the same results as one call per text, in input order, whatever the threads.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const tavrin = require('..');
const { dic, texts } = require('./helpers');

const segmenter = new tavrin.Segmenter(tavrin.Dictionary.load(dic));

// Texts of very different lengths, so that threads finish them out of order.
const batch = [];
for (let i = 0; i < 300; i++) batch.push(texts[i % texts.length].repeat(1 + (i * 7) % 40));
batch.push('', '，', '中国');

for (const threads of [1, 3, 16, undefined]) {
  test(`segmentMany and tokenizeMany with ${threads ?? 'all'} threads give each text's results in order`, async () => {
    const options = threads === undefined ? undefined : { threads };
    assert.deepEqual(await segmenter.segmentMany(batch, options), batch.map((t) => segmenter.segment(t)));
    const tokenOptions = { mode: 'query', threads };
    assert.deepEqual(await segmenter.tokenizeMany(batch, tokenOptions),
      batch.map((t) => segmenter.tokenize(t, { mode: 'query' })));
    assert.deepEqual(await segmenter.tokenizeMany(batch, { wholeRuns: true, threads }),
      batch.map((t) => segmenter.tokenize(t, { wholeRuns: true })));
  });
}

test('batches run at the same time as calls on the JavaScript thread', async () => {
  const pending = [segmenter.tokenizeMany(batch, { threads: 2 }), segmenter.segmentMany(batch)];
  const meanwhile = batch.map((t) => segmenter.tokenize(t));
  const [tokens, items] = await Promise.all(pending);
  assert.deepEqual(tokens, meanwhile);
  assert.deepEqual(items, batch.map((t) => segmenter.segment(t)));
  assert.deepEqual(await segmenter.segmentMany([]), []);
});
