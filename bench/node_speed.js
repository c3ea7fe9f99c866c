// The timing loop of bench/node-speed: node node_speed.js PACKAGE ROUNDS LABEL=FILE...
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const tavrin = require(process.argv[2]);
const { Jieba } = require('@node-rs/jieba');
const { dict } = require('@node-rs/jieba/dict');

const rounds = Number(process.argv[3]);
const corpora = process.argv.slice(4).map((arg) => {
  const [label, file] = arg.split('=');
  const text = fs.readFileSync(file, 'utf8');
  return { label, file, bytes: Buffer.byteLength(text), lines: text.split('\n') };
});

const rs = Jieba.withDict(dict);
const segmenter = new tavrin.Segmenter();
const jieba = new tavrin.Jieba(segmenter.dictionary);

// Each returns the number of items, so that no call can be optimised away.
const runs = [
  ['tavrin cutForSearch (jieba\'s, hmm)', (lines) => {
    let n = 0;
    for (const line of lines) n += jieba.cutForSearch(line, true).length;
    return n;
  }],
  ['jieba-rs cutForSearch (hmm)', (lines) => {
    let n = 0;
    for (const line of lines) n += rs.cutForSearch(line, true).length;
    return n;
  }],
  ['tavrin cutForSearch (no hmm)', (lines) => {
    let n = 0;
    for (const line of lines) n += jieba.cutForSearch(line).length;
    return n;
  }],
  ['jieba-rs cutForSearch (no hmm)', (lines) => {
    let n = 0;
    for (const line of lines) n += rs.cutForSearch(line, false).length;
    return n;
  }],
  ['tavrin Segmenter.cutForSearch (tokens)', (lines) => {
    let n = 0;
    for (const line of lines) n += segmenter.cutForSearch(line).length;
    return n;
  }],
  ['tavrin Segmenter.cut (tokens)', (lines) => {
    let n = 0;
    for (const line of lines) n += segmenter.cut(line).length;
    return n;
  }],
  ['tavrin tokenize', (lines) => {
    let n = 0;
    for (const line of lines) n += segmenter.tokenize(line).length;
    return n;
  }],
  [`tavrin segmentMany (${os.availableParallelism()} threads)`, async (lines) => {
    let n = 0;
    for (const items of await segmenter.segmentMany(lines)) n += items.words.length;
    return n;
  }],
];

async function main() {
  const seconds = corpora.map(() => runs.map(() => []));
  for (let r = 0; r < rounds; r++) {
    for (const [c, corpus] of corpora.entries()) {
      for (const [i, [, run]] of runs.entries()) {
        const start = process.hrtime.bigint();
        const items = await run(corpus.lines);
        seconds[c][i].push(Number(process.hrtime.bigint() - start) / 1e9);
        if (items === 0) throw new Error('no items');
      }
    }
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  console.log(`${rounds} interleaved rounds, ${os.availableParallelism()} cores, ` +
    `${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC, Node ${process.version}`);
  for (const [c, corpus] of corpora.entries()) {
    console.log(`\n${corpus.label}: ${corpus.file} (${(corpus.bytes / 1e6).toFixed(1)} MB, ` +
      `${corpus.lines.length} lines)`);
    console.log(`${'call'.padEnd(34)} ${'best s'.padStart(8)} ${'median s'.padStart(9)} ` +
      `${'median MB/s'.padStart(12)} ${'x jieba-rs'.padStart(11)}`);
    const jiebaMedian = median(seconds[c][1]);
    for (const [i, [name]] of runs.entries()) {
      const m = median(seconds[c][i]);
      console.log(`${name.padEnd(34)} ${Math.min(...seconds[c][i]).toFixed(3).padStart(8)} ` +
        `${m.toFixed(3).padStart(9)} ${(corpus.bytes / 1e6 / m).toFixed(1).padStart(12)} ` +
        `${(jiebaMedian / m).toFixed(2).padStart(11)}`);
    }
  }
}

main();
