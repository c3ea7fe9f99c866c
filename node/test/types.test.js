// index.d.ts against a TypeScript user's code (test/types/usage.ts): tsc, from the package's own
// devDependencies, must find no error but the ones the file expects.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const path = require('node:path');

test('the declarations type a user\'s calls and refuse wrong ones', () => {
  const tsc = require.resolve('typescript/bin/tsc');
  const done = spawnSync(process.execPath, [tsc, '--noEmit', '-p', path.join(__dirname, 'types')],
    { encoding: 'utf8' });
  assert.equal(done.status, 0, done.stdout + done.stderr);
});
